#include "game/startup/error_hook.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "engine/speech/miscellaneous.h"
#include "engine/speech/speech.h"
#include "engine/util/constants.h"
#include "game/game_module.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* error_text =
    "A critical error has occurred that prevented the program from continue executing. Please send the "
    "error information you will see after pressing enter to the developers to Identify the cause of the "
    "error and fix it.";

std::string report(const std::string& type, const std::string& value, const std::string& trace) {
  std::string text = "Traceback (most recent call last):\n";
  text += trace.empty() ? "  (no trace)\n" : trace;
  if (!text.ends_with('\n')) text += '\n';
  text += type + ": " + value + "\n";
  return text;
}

// What the player is told the failure was: its message, or its kind when
// it has none.
std::string reason(const std::string& type, const std::string& value) { return value.empty() ? type : value; }

// The boxes wait for the player and the window's quit event waits behind
// them: a desktop that logs out (SIGTERM) or a Ctrl+C ends the program
// there and then, with the status it ends with once the boxes are answered.
void end_on_termination_signal() {
  struct sigaction action {};
  action.sa_handler = [](int) { std::_Exit(1); };
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

// Held for the whole run; the system lets go of it when the process ends,
// however it ends.
int instance_lock = -1;

// Beside the settings: two clients on one settings folder would save over
// each other, clients with folders of their own do not meet.
fs::path instance_lock_path() { return fs::path(DIRECTORY_APPDATA()) / "brellworks/kalvora/running.lock"; }

}  // namespace

void handle_exception(const std::string& exc_type, const std::string& exc_value,
                      const std::string& exc_traceback) {
  const std::string text = report(exc_type, exc_value, exc_traceback);
  std::cerr << text;
  if (!gm.compiled) {
    // A log that cannot be written must not hide the failure from the
    // player: the box is shown all the same.
    std::ofstream log("errors.log", std::ios::app);
    if (log) log << text;
  }
  // Spoken first, for a player who cannot see the boxes, the reason in the
  // same line: a line queued after it waits behind the long announcement,
  // and the box is up by then.
  speak(std::string(error_text) + " " + reason(exc_type, exc_value));
  end_on_termination_signal();
  if (!show_error_box(error_text)) {
    std::cerr << "Error! " << error_text << "\n";
    return;
  }
  // The information the first box promises, under a title of its own.
  if (!show_error_box(text, "Error information")) std::cerr << "no message box: " << SDL_GetError() << "\n";
}

void handle_exception(std::exception_ptr failure) {
  std::string type = "unknown failure";
  std::string value;
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    type = status == 0 && name ? name : typeid(e).name();
    std::free(name);
    value = e.what();
  } catch (...) {
  }
  handle_exception(type, value, "");
}

void install_exception_hook() {
  std::set_terminate([] {
    handle_exception(std::current_exception());
    std::_Exit(1);
  });
}

bool check_if_already_running() {
  if (instance_lock >= 0) return false;
  const fs::path path = instance_lock_path();
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  // Not handed to the programs the game starts: one that outlived the game
  // would keep the lock.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
  int locked;
  do locked = ::flock(fd, LOCK_EX | LOCK_NB);
  while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    instance_lock = fd;
    return false;
  }
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) return true;
  throw std::runtime_error("cannot lock " + path.string() + ": " + std::strerror(error));
}
