#include "engine/util/stream_resolver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "engine/util/child_process.h"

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
  // A group of its own, so a time-out can end whatever the tool started.
  const child_setup setup{.quiet = true, .output = fds[1], .own_group = true};
  s.pid = start_child({tool, "-g", "-f", "bestaudio", page_url}, setup, s.error);
  close(fds[1]);
  if (s.pid < 0) {
    close(fds[0]);
    return s;
  }
  s.out = fds[0];
  return s;
}

// How often a waiting resolve looks whether it was cancelled.
constexpr std::chrono::milliseconds cancel_check{50};

bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// How reading the tool's output ended.
enum class reading { closed, timed_out, too_long, cancelled };

// Reads until the tool closes its output, the output grows past its bound,
// the time is up or the caller cancels.
reading read_output(int fd, std::string& out, std::chrono::steady_clock::time_point deadline,
                    const std::atomic<bool>* cancel) {
  char chunk[4096];
  for (;;) {
    if (cancelled(cancel)) return reading::cancelled;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return reading::timed_out;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min(left, cancel_check).count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    if (ready < 0) return reading::closed;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return reading::closed;
    if (out.size() + static_cast<std::size_t>(n) > max_output) return reading::too_long;
    out.append(chunk, static_cast<std::size_t>(n));
  }
}

// Waits for the tool to end, up to the same deadline as its output: a tool
// that closes its output and lingers must not hold the frame past the time
// limit. At the deadline its whole group is killed. True when it ended in
// time; `status` is its wait status then.
bool wait_exit(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status,
               const std::atomic<bool>* cancel) {
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline || cancelled(cancel)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(-pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

}  // namespace

stream_answer resolve_audio_stream(const std::string& page_url, int timeout_ms, const std::atomic<bool>* cancel) {
  stream_answer answer;
  const spawned s = spawn_tool(page_url);
  if (s.pid < 0) {
    answer.error = s.error == ENOENT ? "yt-dlp is not installed" : "yt-dlp cannot be started";
    return answer;
  }
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  reading how = read_output(s.out, out, deadline, cancel);
  close(s.out);
  // A tool that has not closed its output is ended at once, with all it
  // started; one that has gets what is left of the time to exit.
  if (how != reading::closed) kill(-s.pid, SIGKILL);
  int status = 0;
  const bool ended =
      wait_exit(s.pid, how == reading::closed ? deadline : std::chrono::steady_clock::now(), status, cancel);
  if (cancelled(cancel)) {
    answer.error = "cancelled";
    return answer;
  }
  if (how == reading::closed && !ended) how = reading::timed_out;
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
