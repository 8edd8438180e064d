#include "engine/util/stream_resolver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

extern char** environ;

namespace {

constexpr const char* tool = "yt-dlp";
// A stream address is one line; anything far longer is not an answer.
constexpr std::size_t max_output = 64 * 1024;

struct spawned {
  pid_t pid = -1;
  int out = -1;  // the tool's standard output
  int error = 0;
};

spawned spawn_tool(const std::string& page_url) {
  spawned s;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    s.error = errno;
    return s;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A group of its own, so a time-out can end whatever the tool started.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);

  std::string args[] = {tool, "-g", "-f", "bestaudio", page_url};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  s.error = posix_spawnp(&s.pid, tool, &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (s.error != 0) {
    close(fds[0]);
    s.pid = -1;
    return s;
  }
  s.out = fds[0];
  return s;
}

// How reading the tool's output ended.
enum class reading { closed, timed_out, too_long };

// Reads until the tool closes its output, the output grows past its bound
// or the time is up.
reading read_output(int fd, std::string& out, std::chrono::steady_clock::time_point deadline) {
  char chunk[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return reading::timed_out;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return reading::timed_out;
    if (ready < 0) return reading::closed;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return reading::closed;
    if (out.size() + static_cast<std::size_t>(n) > max_output) return reading::too_long;
    out.append(chunk, static_cast<std::size_t>(n));
  }
}

int wait_exit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

stream_answer resolve_audio_stream(const std::string& page_url, int timeout_ms) {
  stream_answer answer;
  const spawned s = spawn_tool(page_url);
  if (s.pid < 0) {
    answer.error = s.error == ENOENT ? "yt-dlp is not installed" : "yt-dlp cannot be started";
    return answer;
  }
  std::string out;
  const reading how = read_output(s.out, out, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms));
  close(s.out);
  if (how != reading::closed) kill(-s.pid, SIGKILL);
  const int status = wait_exit(s.pid);
  if (how == reading::timed_out) {
    answer.error = "no stream address in time";
    return answer;
  }
  const std::size_t end = out.find_first_of("\r\n");
  std::string first = out.substr(0, end);
  if (how == reading::too_long || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || first.empty()) {
    answer.error = "no audio stream was found for this video";
    return answer;
  }
  answer.url = std::move(first);
  return answer;
}
