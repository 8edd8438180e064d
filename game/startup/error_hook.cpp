#include "game/startup/error_hook.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#include "engine/speech/miscellaneous.h"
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

// The executable name of a process, "" when it cannot be read.
std::string process_name(const std::string& pid) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink(fs::path("/proc") / pid / "exe", ec);
  if (ec) return "";
  std::string name = exe.filename().string();
  // A replaced or deleted executable is shown with this mark.
  constexpr std::string_view deleted = " (deleted)";
  if (name.ends_with(deleted)) name.resize(name.size() - deleted.size());
  return name;
}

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
  if (!show_error_box(error_text))
    std::cerr << "Error! " << error_text << "\n";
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
  const std::string own_pid = std::to_string(getpid());
  const std::string own_name = process_name(own_pid);
  if (own_name.empty()) throw std::runtime_error("cannot read the program's own name");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == own_pid) continue;
    if (process_name(pid) == own_name) return true;
  }
  if (ec) throw std::runtime_error("cannot list the running processes");
  return false;
}
