#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/enet_server.h"
#include "tests/support/http_server.h"

namespace testsupport {

// A game server and web site on this machine for trying the client without
// the real ones: the web site gives the address file (127.0.0.1) and a
// message of the day; the game server takes any account's login, lets the
// client into a match and plays a short scripted session there.
class local_server {
 public:
  // The handshake token the client must send first on each connection;
  // empty takes any first request.
  explicit local_server(std::string handshake_token);
  ~local_server();
  local_server(const local_server&) = delete;
  local_server& operator=(const local_server&) = delete;

  scripted_server& game() { return game_; }
  http_server& web() { return web_; }

  // Called with one line for every step of the session (connects, logins,
  // match entry, leaving); never with a password or a token.
  void on_event(std::function<void(const std::string&)> report);

  static constexpr std::string_view message_of_the_day = "Welcome to the local server. Nothing you do here reaches anyone else.";
  // What the server says first when the player enters the match; it opens
  // with a word that is no server keyword, so the client speaks it whole.
  static std::string greeting(const std::string& name);

 private:
  struct scheduled {
    std::chrono::steady_clock::time_point due;
    std::string text;
  };
  void take(const received_packet& packet);
  void start_session(const std::string& name);
  void run_session();
  void report(const std::string& line);

  std::string token_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<scheduled> pending_;
  int greeted_connection_ = 0;  // the connection whose first request was taken
  bool stop_ = false;
  std::function<void(const std::string&)> report_;
  std::thread session_;
  http_server web_;
  // Last, so it goes first: its service thread may be inside take() until
  // it is joined, and take() uses the members above.
  scripted_server game_;
};

// Every sound the client plays from its start to a match and back, so that
// a pack made of these lets it run through.
const std::vector<std::string>& client_sound_names();

// Writes a short tone for each of client_sound_names() into `folder`.
void write_client_sounds(const std::filesystem::path& folder);

}  // namespace testsupport
