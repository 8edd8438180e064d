#pragma once

// A login module ready to talk to a scripted server on this machine, with a
// scripted scripted_player at the keyboard who answers what the client says.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/enet_server.h"
#include "tests/support/http_server.h"
#include "tests/support/sdl_input.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

namespace logintest {

inline constexpr const char* token = "T0k3n-for-tests!";

// A test's way out of a call that would otherwise go on (g.game, g.delay).
struct stop_here {};

struct login_env {
  testsupport::sdl_session sdl;
  testsupport::speech_log speech;
  testsupport::settings_dir settings;
  testsupport::http_server web;
  testsupport::scripted_server server;

  std::vector<int> delays;  // every g.delay call
  int games = 0;            // g.game calls
  int writes = 0;           // g.writeprefs calls

  login_env();
  ~login_env();
  // The login request the client sends for the account in g.
  std::string login_request() const;
  // The texts the client sent on channel 0, in order.
  std::vector<std::string> sent() const;
};

// Opens a sound pack of short tones for the sounds of the login and the
// account's creation ("music.ogg", "success.ogg"). The pack is made once and
// stays open for the rest of the program: sounds load from it on demand.
// False when it does not open.
bool open_login_sounds();

// The server answers every login request with `replies`, in order.
void answer_login(testsupport::scripted_server& server, std::vector<std::string> replies);

// The player: a thread that waits for spoken lines, in order, and presses
// keys in reply. Each hear() finds the line after the last one it found.
class scripted_player {
 public:
  scripted_player(const testsupport::speech_log& log, std::function<void(scripted_player&)> script);
  ~scripted_player();
  bool hear(const std::string& line, std::chrono::milliseconds limit = testsupport::wait_limit);
  // The same for the first line that `match` accepts.
  bool hear_if(const std::function<bool(const std::string&)>& match,
               std::chrono::milliseconds limit = testsupport::wait_limit);
  // A line that starts with `prefix` (menu entries may carry their place).
  bool hear_entry(const std::string& prefix);
  // Presses a key (down and up).
  void press(int key);
  void type(const std::string& text);
  // False when a hear() timed out.
  bool ok() const { return ok_; }

 private:
  const testsupport::speech_log& log_;
  std::size_t cursor_ = 0;
  std::atomic<bool> ok_{true};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The player, at the main menu just opened, walks up from its last entry
// to "Settings" and chooses it. False when a line never came.
bool choose_settings_in_the_main_menu(scripted_player& me);

// What the login says while the server does not answer.
inline constexpr const char* retry_text =
    "The server is currently not active. An attempt will be made to connect to the server again "
    "within 10 seconds. If this persists further, please contact the developers.";

}  // namespace logintest
