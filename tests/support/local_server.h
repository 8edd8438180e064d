#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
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
// message of the day; the game server takes any account's login and lets
// the client into a practice match (practice_match.h): a map, another
// player who walks, talks and comes and goes (at `rook_pace`), and answers
// to what the player asks for (the ping, information about the weapon
// drawn, chat, shots where the player faces and reloads, a shop, friends,
// falls that hurt and the hole that kills, the respawn or watching the
// other player), and says so to the requests it has no part for.
// How often the other player of the practice match does what he does. A
// player trying the client meets the default: a visit of some minutes with
// one chat line, his voice now and then, and a minute away. Tests shorten it.
struct rook_pace {
  std::chrono::milliseconds arrives_after{1500};  // after the match starts
  std::chrono::milliseconds step_every{600};
  std::chrono::milliseconds stays_for{std::chrono::minutes(4)};
  std::chrono::milliseconds away_for{std::chrono::minutes(1)};
  std::chrono::milliseconds speaks_every{std::chrono::seconds(50)};
};

class local_server {
 public:
  // The handshake token the client must send first on each connection;
  // empty takes any first request.
  explicit local_server(std::string handshake_token, rook_pace pace = {});
  ~local_server();
  local_server(const local_server&) = delete;
  local_server& operator=(const local_server&) = delete;

  scripted_server& game() { return game_; }
  http_server& web() { return web_; }

  // From the next match on, the other player keeps `pace`.
  void pace(rook_pace pace);

  // Called with one line for every step of the session (connects, logins,
  // match entry, leaving); never with a password or a token.
  void on_event(std::function<void(const std::string&)> report);

  static constexpr std::string_view message_of_the_day = "Welcome to the local server. Nothing you do here reaches anyone else.";
  // What the server says first when the player enters the match; it opens
  // with a word that is no server keyword, so the client speaks it whole.
  static std::string greeting(const std::string& name);

 private:
  using clock = std::chrono::steady_clock;
  struct scheduled {
    clock::time_point due;
    int channel;
    std::string text;
  };
  void take(const received_packet& packet);
  void answer(const std::vector<std::string>& fields);
  void chat(const std::string& text);
  void fire(const std::string& weapon);
  bool faces_bot(int bot_x, int bot_y) const;
  void moved(int x, int y, int z);
  void landed();
  void reload();
  void watch();
  void stop_watching();
  void respawn();
  void back_to_the_start();
  void whole_at_the_start();
  void recover();
  std::string ammunition_text() const;
  std::string weapon_text() const;
  std::string score_text() const;
  void start_session(const std::string& name);
  void later(std::chrono::milliseconds after, int channel, std::string text);
  void run_session();
  void bot_turn();
  void bot_arrives();
  void bot_leaves();
  void report(const std::string& line);

  std::string token_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<scheduled> pending_;  // in the order they fall due
  int greeted_connection_ = 0;  // the connection whose first request was taken
  // The match, as the requests left it (the service thread's own).
  std::string player_ = "player";
  std::string weapon_ = "punch";
  int x_ = 0, y_ = 0, z_ = 0;
  // Degrees, 0 north (y grows), 90 east (x grows); the session thread
  // turns the player too, when it puts a watcher back at the start.
  std::atomic<int> facing_ = 0;
  int health_ = 100;  // percent
  // A fall under way: the level it started from, and whether it has gone
  // down the hole (its death is on its way).
  bool falling_ = false, into_the_hole_ = false;
  int fall_from_z_ = 0;
  std::map<std::string, int> hits_;  // on the other player, by weapon
  int pistols_ = 0, bandages_ = 0;
  int rounds_ = 0, reserve_ = 0;  // in the pistol's magazine, and beside it
  bool beacon_ = false;
  // The other player: its next step and when it falls due, when its visit
  // ends and when it speaks next (under mutex_).
  rook_pace pace_;
  bool in_match_ = false;
  std::size_t bot_step_ = 0;
  clock::time_point bot_due_, bot_leaves_at_, bot_speaks_at_;
  int bot_x_ = 0, bot_y_ = 0;
  bool bot_online_ = false;
  bool bot_said_line_ = false;  // this visit's chat line
  std::size_t bot_visits_ = 0;
  bool watched_ = false;  // the player watches the other player
  bool stop_ = false;
  std::function<void(const std::string&)> report_;
  std::thread session_;
  http_server web_;
  // Last, so it goes first: its service thread may be inside take() until
  // it is joined, and take() uses the members above.
  scripted_server game_;
};

// Every sound the client can ask for (its code's names, read from its
// sources, and the names of the builder's catalogues it composes) and every
// sound this server names: a pack made of these lacks nothing.
const std::vector<std::string>& client_sound_names();

// Writes a short tone for each of client_sound_names() into `folder`; the
// names of one family (a floor's steps, the menu's sounds) share a pitch.
void write_client_sounds(const std::filesystem::path& folder);

}  // namespace testsupport
