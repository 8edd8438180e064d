#include "tests/e2e/desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

long process_memory_kb(pid_t pid, const std::string& figure) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(figure + ":")) return std::stol(line.substr(figure.size() + 1));
  return 0;
}

namespace {

using clock = std::chrono::steady_clock;

// posix_spawn wants NUL-terminated arrays of C strings that outlive the call.
struct c_strings {
  std::vector<std::string> owned;
  std::vector<char*> pointers;
  explicit c_strings(std::vector<std::string> from) : owned(std::move(from)) {
    for (auto& s : owned) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
  char** get() { return pointers.data(); }
};

c_strings env_strings(const environment& env) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : env) lines.push_back(name + "=" + value);
  return c_strings(std::move(lines));
}

// Starts argv[0] (looked up in PATH) with stdin from /dev/null and the
// given file actions; -1 when it cannot start.
pid_t spawn(const std::vector<std::string>& argv, const environment& env, posix_spawn_file_actions_t* actions) {
  c_strings args(argv);
  c_strings envp = env_strings(env);
  posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group, so that ending it also ends what it started.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, args.get()[0], actions, &attr, args.get(), envp.get());
  posix_spawnattr_destroy(&attr);
  return failed ? -1 : pid;
}

// Waits for the process to end, at most `limit`; its wait status.
std::optional<int> wait_for_end(pid_t pid, milliseconds limit) {
  const auto end = clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0) return -1;
    if (clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

// SIGTERM to the process group, then SIGKILL when it does not go; reaped.
int end_process(pid_t pid) {
  kill(-pid, SIGTERM);
  if (auto status = wait_for_end(pid, testsupport::scaled(milliseconds(3000)))) return *status;
  kill(-pid, SIGKILL);
  return wait_for_end(pid, testsupport::wait_limit).value_or(-1);
}

std::string describe(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
  return "ended (wait status " + std::to_string(status) + ")";
}

// Reads what is ready on `fd` into `out` for up to `limit`; false at end of
// input.
bool read_some(int fd, std::string& out, milliseconds limit) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return true;
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got <= 0) return false;
  out.append(buffer, static_cast<std::size_t>(got));
  return true;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

run_result xdotool(const std::string& display, std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return run_program(args, environment_with({{"DISPLAY", display}}), testsupport::wait_limit);
}

}  // namespace

environment environment_with(const environment& changes) {
  environment env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string line = *entry;
    const auto equals = line.find('=');
    if (equals != std::string::npos) env[line.substr(0, equals)] = line.substr(equals + 1);
  }
  for (const auto& [name, value] : changes) env[name] = value;
  return env;
}

child_process::child_process(const std::vector<std::string>& argv, const environment& env,
                             const std::filesystem::path& output)
    : output_(output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_ = spawn(argv, env, &actions);
  posix_spawn_file_actions_destroy(&actions);
}

child_process::~child_process() { stop(); }

bool child_process::running() {
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
    return false;
  }
  return true;
}

std::string child_process::how_it_ended() {
  if (pid_ <= 0) return "never started";
  if (running()) return "still running";
  return describe(*status_);
}

bool child_process::ask_to_end(milliseconds limit) {
  if (!running()) return true;
  kill(pid_, SIGTERM);
  if (auto status = wait_for_end(pid_, limit)) status_ = status;
  return status_.has_value();
}

void child_process::stop() {
  if (!running()) return;
  // Not asked first: SDL turns SIGTERM into a quit event, which the game
  // may leave unread.
  kill(-pid_, SIGKILL);
  status_ = wait_for_end(pid_, testsupport::wait_limit).value_or(-1);
}

run_result run_program(const std::vector<std::string>& argv, const environment& env, milliseconds limit) {
  run_result result;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  const pid_t pid = spawn(argv, env, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (pid <= 0) {
    close(out[0]);
    result.output = "cannot start " + argv[0];
    return result;
  }
  const auto end = clock::now() + limit;
  while (clock::now() < end && read_some(out[0], result.output, milliseconds(50))) {
  }
  close(out[0]);
  const auto left = std::chrono::duration_cast<milliseconds>(end - clock::now());
  std::optional<int> status = wait_for_end(pid, std::max(left, milliseconds(0)));
  if (!status) {
    end_process(pid);
    result.output += "\n(ran too long; killed)";
    return result;
  }
  result.status = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  return result;
}

virtual_display::virtual_display() {
  // The write end stays open across exec: Xvfb writes its display there.
  int ready[2];
  if (pipe(ready) != 0 || fcntl(ready[0], F_SETFD, FD_CLOEXEC) != 0) {
    error_ = "no pipe for Xvfb";
    return;
  }
  // Xvfb's complaints go to a file that is read only when it fails.
  FILE* complaints = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (complaints) {
    posix_spawn_file_actions_adddup2(&actions, fileno(complaints), 1);
    posix_spawn_file_actions_adddup2(&actions, fileno(complaints), 2);
  }
  // -noreset: by default the server starts itself afresh whenever its last
  // client that finished connecting leaves, and closes every connection
  // still in its handshake. A test's xdotool calls come and go while the
  // program opens its window, so the program's connection was now and then
  // cut ("x11 not available"). A desktop always has clients that stay.
  pid_ = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-noreset", "-screen", "0",
                std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
               environment_with({}), &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(ready[1]);

  std::string number;
  if (pid_ <= 0) {
    error_ = "Xvfb cannot be started (is it installed? scripts/install-deps installs it)";
  } else {
    const auto end = clock::now() + testsupport::wait_limit;
    while (number.find('\n') == std::string::npos && clock::now() < end &&
           read_some(ready[0], number, milliseconds(100))) {
    }
    if (number.find('\n') == std::string::npos) {
      error_ = "Xvfb reported no display";
      if (complaints) {
        std::rewind(complaints);
        char line[512];
        while (std::fgets(line, sizeof line, complaints)) error_ += std::string("\n  ") + line;
      }
    }
  }
  close(ready[0]);
  if (complaints) std::fclose(complaints);
  if (error_.empty()) name_ = ":" + trimmed(number);
}

virtual_display::~virtual_display() {
  if (pid_ > 0) end_process(pid_);
}

namespace {

// xdotool's search by name misses a window whose name is stored as UTF-8
// text (SDL's message boxes store theirs so), while its getwindowname
// reads it: every visible window's name is read and matched here instead.
std::string visible_window_named(const std::string& display, const std::string& title) {
  const run_result all = xdotool(display, {"search", "--onlyvisible", "--class", ""});
  if (all.status != 0) return "";
  const std::regex pattern(title);
  std::istringstream ids(all.output);
  std::string id;
  while (std::getline(ids, id)) {
    id = trimmed(id);
    if (id.empty()) continue;
    const run_result name = xdotool(display, {"getwindowname", id});
    if (name.status == 0 && std::regex_search(trimmed(name.output), pattern)) return id;
  }
  return "";
}

}  // namespace

std::string find_window(const std::string& display, const std::string& title, milliseconds limit) {
  const auto end = clock::now() + limit;
  for (;;) {
    const run_result found = xdotool(display, {"search", "--onlyvisible", "--name", title});
    if (found.status == 0) {
      const std::string first = trimmed(found.output.substr(0, found.output.find('\n')));
      if (!first.empty()) return first;
    }
    if (std::string named = visible_window_named(display, title); !named.empty()) return named;
    if (clock::now() >= end) return "";
    std::this_thread::sleep_for(milliseconds(100));
  }
}

std::optional<window_area> window_geometry(const std::string& display, const std::string& window) {
  const run_result shell = xdotool(display, {"getwindowgeometry", "--shell", window});
  if (shell.status != 0) return std::nullopt;
  std::map<std::string, int> values;
  std::istringstream lines(shell.output);
  std::string line;
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    try {
      values[line.substr(0, equals)] = std::stoi(line.substr(equals + 1));
    } catch (const std::exception&) {
    }
  }
  for (const char* key : {"X", "Y", "WIDTH", "HEIGHT"})
    if (!values.contains(key)) return std::nullopt;
  return window_area{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

bool focus_window(const std::string& display, const std::string& window) {
  if (xdotool(display, {"windowfocus", window}).status != 0) return false;
  for (int tries = 0; tries < 50; ++tries) {
    if (trimmed(xdotool(display, {"getwindowfocus"}).output) == window) return true;
    std::this_thread::sleep_for(milliseconds(50));
  }
  return false;
}

bool press_key(const std::string& display, const std::string& key) { return xdotool(display, {"key", key}).status == 0; }

bool turn_wheel(const std::string& display, const std::string& window, bool down) {
  // X reports the wheel as buttons 4 (up) and 5 (down).
  return xdotool(display, {"mousemove", "--window", window, "20", "20", "click", down ? "5" : "4"}).status == 0;
}

// Each of these is one xdotool run: the key goes up as long after it went
// down as asked, however long a loaded machine takes to start a process.
// Two runs could hold an arrow long enough for a second step.
namespace {
std::string seconds_text(milliseconds how_long) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(how_long.count()) / 1000.0);
  return text;
}
}  // namespace

bool hold_key(const std::string& display, const std::string& key, milliseconds hold) {
  return xdotool(display, {"keydown", key, "sleep", seconds_text(hold), "keyup", key}).status == 0;
}

bool press_key_with(const std::string& display, const std::string& modifier, const std::string& key) {
  const std::string frames = seconds_text(milliseconds(100));
  return xdotool(display, {"keydown", modifier, "sleep", frames, "key", key, "sleep", frames, "keyup", modifier}).status == 0;
}

bool type_text(const std::string& display, const std::string& text) {
  return xdotool(display, {"type", "--delay", "20", text}).status == 0;
}

}  // namespace e2e
