#pragma once

// What an end-to-end test needs around the real program: child processes
// with an environment of their own, a virtual X display, and key presses
// that reach a window the way a keyboard's do.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/wait_limit.h"

namespace e2e {

using std::chrono::milliseconds;

// The test's own environment with `changes` applied.
using environment = std::map<std::string, std::string>;
environment environment_with(const environment& changes);

// A memory figure of a running process, in kB, from its /proc status:
// "VmRSS" (resident now) or "VmHWM" (its peak); 0 once it is gone.
long process_memory_kb(pid_t pid, const std::string& figure);

// A program started in the background, its output (stdout and stderr) going
// to a file. Killed (with what it started) when the object goes.
class child_process {
 public:
  child_process(const std::vector<std::string>& argv, const environment& env, const std::filesystem::path& output);
  ~child_process();
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;

  bool started() const { return pid_ > 0; }
  // Its process id (its /proc entry), or -1 when it never started.
  pid_t pid() const { return pid_; }
  // The file its output (stdout and stderr) goes to.
  const std::filesystem::path& output() const { return output_; }
  // True while the program runs; once it has ended, its wait status is kept.
  bool running();
  // A description of how it ended ("still running" while it runs).
  std::string how_it_ended();
  // Asks the program to end as closing its window does (SIGTERM, which SDL
  // turns into a quit event); true once it has ended, within `limit`.
  bool ask_to_end(milliseconds limit);
  void stop();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::filesystem::path output_;
};

// Runs a program to its end (at most `limit`, then it is killed): exit
// status (-1 when it could not start, ended by a signal or ran too long)
// and its output.
struct run_result {
  int status = -1;
  std::string output;
};
run_result run_program(const std::vector<std::string>& argv, const environment& env,
                       milliseconds limit = testsupport::wait_limit);

// An Xvfb server on a display number it picks itself (-displayfd), so
// parallel tests never fight over one.
class virtual_display {
 public:
  virtual_display();
  ~virtual_display();
  virtual_display(const virtual_display&) = delete;
  virtual_display& operator=(const virtual_display&) = delete;

  // The size of its one screen, in pixels.
  static constexpr int width = 800;
  static constexpr int height = 600;

  bool started() const { return !name_.empty(); }
  // Why it did not start.
  const std::string& error() const { return error_; }
  // ":N", the value of DISPLAY.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string error_;
};

// xdotool on the given display.
// The first visible window whose title matches `title` (a regular
// expression), waiting up to `limit`; "" when none appeared.
std::string find_window(const std::string& display, const std::string& title, milliseconds limit);
// Where `window` is on the screen, its outer edges in root-window pixels
// (x and y may be negative); no value when it cannot be asked.
struct window_area {
  int x = 0, y = 0, width = 0, height = 0;
};
std::optional<window_area> window_geometry(const std::string& display, const std::string& window);
// Gives `window` the keyboard focus; true once the server reports it so.
bool focus_window(const std::string& display, const std::string& window);
// Presses and lets go one key (an X key name: "Return", "End", "Escape")
// through the XTEST extension, as a keyboard would.
bool press_key(const std::string& display, const std::string& key);
// Holds `key` down for `hold`, then lets it go: long enough for the frames
// that ask whether a key is down, not only whether it was pressed.
bool hold_key(const std::string& display, const std::string& key, milliseconds hold);
// Presses `key` while `modifier` ("Shift_L", "Alt_L") is held, the
// modifier down for frames before and after, so that a program that reads
// the modifier's state in the frame of the key sees it down.
bool press_key_with(const std::string& display, const std::string& modifier, const std::string& key);
// Turns the mouse wheel one notch (down, or up) with the pointer over
// `window`, as a mouse would.
bool turn_wheel(const std::string& display, const std::string& window, bool down);
// Types `text` as key presses of its characters.
bool type_text(const std::string& display, const std::string& text);

}  // namespace e2e
