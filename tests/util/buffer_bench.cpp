// The message buffers' saves, each beside a bare program doing the least
// the same work needs, in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/util/buffer.h"
#include "tests/support/bench_rounds.h"
#include "tests/support/temp_dirs.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

const char* const names[] = {"all", "General_Chats", "match messages", "map messages", "group messages",
                             "community messages", "team messages", "friend messages", "notifications",
                             "group notifications", "community notifications",
                             "online and offline notifications", "items", "misc", "near notifications",
                             "death and kill notifications", "admin messages"};

// The 17 buffers of the game, empty, as the module's list.
void fresh_buffers(std::vector<message_buffer>& buffers, int& bufferpos) {
  buffers.clear();
  buffer_attach(buffers, bufferpos);
  buffer_hooks() = {};
  for (const char* name : names) create_buffer(name);
}

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The file and its journal (when there is one).
double bytes_on_disk(const std::string& path) {
  double n = fs::exists(path) ? static_cast<double>(fs::file_size(path)) : 0;
  const std::string journal = path + ".journal";
  if (fs::exists(journal)) n += static_cast<double>(fs::file_size(journal));
  return n;
}

// Appends `data` to the file and flushes it to disk: the least a durable
// save of new text does.
void bare_append(const std::string& path, const std::string& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (::write(fd, data.data(), data.size()) < 0) std::perror("write");
  ::fdatasync(fd);
  ::close(fd);
}

// The least a durable save off the frame thread needs: a writer thread,
// started once, that waits for a line, appends it to a file and syncs it.
// `hand_over` gives it a line and returns at once; `wait_written`, once
// the line is on disk.
struct bare_writer {
  explicit bare_writer(std::string file) : path(std::move(file)), thread([this] { run(); }) {}
  ~bare_writer() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    thread.join();
  }
  void hand_over(const std::string& line) {
    {
      std::lock_guard lock(mutex);
      pending = line;
      written = false;
    }
    wake.notify_one();
  }
  void wait_written() {
    std::unique_lock lock(mutex);
    wake.wait(lock, [this] { return written; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return stopping || !pending.empty(); });
      if (pending.empty()) return;
      const std::string line = std::move(pending);
      pending.clear();
      lock.unlock();
      bare_append(path, line);
      lock.lock();
      written = true;
      wake.notify_all();
    }
  }
  std::string path;
  std::mutex mutex;
  std::condition_variable wake;
  std::string pending;
  bool written = false;
  bool stopping = false;
  std::thread thread;
};

double current_rss_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1e3;
}

// Runs `work` in a child process of its own (so its peak memory is its
// own) and returns the figures it wrote.
template <class Work>
std::vector<double> in_child(Work work, std::size_t count) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::vector<double> figures = work();
    if (::write(fds[1], figures.data(), figures.size() * sizeof(double)) < 0) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  std::vector<double> figures(count);
  const ssize_t got = ::read(fds[0], figures.data(), count * sizeof(double));
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  if (got != static_cast<ssize_t>(count * sizeof(double))) figures.assign(count, 0);
  return figures;
}

}  // namespace

// One save of one new chat line while all 17 buffers are full (5,000 items
// of 200 bytes each, a megabyte a buffer), as the autosave makes it a
// second after the last, until it is on disk; beside it, the same line
// handed to a bare writer thread that appends it to a file and syncs it
// (fdatasync, as the save's journal is). Rounds side by side, each after
// the same second with no write of either side: a sync right after
// another costs a fraction of one after a quiet second on some disks, so
// a bare round just after a save would be measured cheaper than a save.
// Counters "frame_us" and "bare_frame_us": the part on the frame thread,
// until the write is handed over.
static void BM_BufferSave(benchmark::State& state) {
  testsupport::temp_dir dir;
  std::vector<message_buffer> buffers;
  int bufferpos = 0;
  fresh_buffers(buffers, bufferpos);
  for (int i = 0; i < 5000; ++i)
    for (const char* name : names)
      if (std::string(name) != "all") add_buffer_item(name, std::string(190, 'a') + std::to_string(i));
  const std::string path = (dir / "buffers2.dat").string();
  buffers_autosave(path);
  add_buffer_item("General_Chats", "the first save writes the file whole");
  buffers_saved();
  const std::string line = "anna: a chat line of a usual length, some sixty bytes or so";
  bare_writer bare((dir / "bare.txt").string());
  auto last_write = clock_type::now();
  std::vector<double> frame_s, bare_frame_s;
  testsupport::rounds_side_by_side(
      state,
      [&] {
        std::this_thread::sleep_until(last_write + std::chrono::milliseconds(1050));
        const auto start = clock_type::now();
        bare.hand_over(line + "\n");
        bare_frame_s.push_back(seconds_since(start));
        bare.wait_written();
        last_write = clock_type::now();
        return seconds_since(start);
      },
      [&] {
        // The autosave writes at most once a second.
        std::this_thread::sleep_until(last_write + std::chrono::milliseconds(1050));
        const auto start = clock_type::now();
        add_buffer_item("General_Chats", line);
        buffers_save_due();
        frame_s.push_back(seconds_since(start));
        buffers_saved();
        last_write = clock_type::now();
        return seconds_since(start);
      },
      "us", 1e6);
  std::vector<double> frame_ratios;
  for (std::size_t i = 0; i < frame_s.size() && i < bare_frame_s.size(); ++i)
    frame_ratios.push_back(frame_s[i] / bare_frame_s[i]);
  state.counters["frame_us"] = testsupport::median(frame_s) * 1e6;
  state.counters["bare_frame_us"] = testsupport::median(bare_frame_s) * 1e6;
  state.counters["frame_ratio"] = testsupport::median(frame_ratios);
  state.counters["file_mb"] = bytes_on_disk(path) / 1e6;
  buffers_autosave("");
}
BENCHMARK(BM_BufferSave)->Iterations(7)->Unit(benchmark::kMillisecond);

// Twenty chat lines of 16 MB, each made as a received message is, filed in
// the buffers with saving on, then the save at exit; in a child process of
// its own. Beside it, a bare program that makes the same messages, keeps
// the first 16 KB of each and writes what it kept to a file, flushed.
static void BM_TwentyLongChatLines(benchmark::State& state) {
  constexpr int lines = 20;
  constexpr std::size_t size = 16u << 20;
  constexpr std::size_t kept = 16u << 10;
  for (auto _ : state) {
    const auto game = in_child(
        [&] {
          testsupport::temp_dir dir;
          std::vector<message_buffer> buffers;
          int bufferpos = 0;
          fresh_buffers(buffers, bufferpos);
          const std::string path = (dir / "buffers2.dat").string();
          buffers_autosave(path);
          const auto start = clock_type::now();
          for (int i = 0; i < lines; ++i) {
            const std::string message = "anna" + std::to_string(i) + ": " + std::string(size, 'x');
            add_buffer_item("General_Chats", message);
            buffers_save_due();
          }
          buffers_saved();
          const double session_s = seconds_since(start);
          const auto exit_start = clock_type::now();
          buffers_save_now();
          const double exit_s = seconds_since(exit_start);
          return std::vector<double>{peak_rss_mb(), current_rss_mb(), bytes_on_disk(path) / 1e6, session_s, exit_s};
        },
        5);
    const auto bare = in_child(
        [&] {
          testsupport::temp_dir dir;
          std::vector<std::string> texts;
          const auto start = clock_type::now();
          for (int i = 0; i < lines; ++i) {
            const std::string message = "anna" + std::to_string(i) + ": " + std::string(size, 'x');
            texts.push_back(message.substr(0, kept));
          }
          const double session_s = seconds_since(start);
          const auto exit_start = clock_type::now();
          std::string all;
          for (const auto& t : texts) all += t + "\n";
          bare_append((dir / "bare.txt").string(), all);
          const double exit_s = seconds_since(exit_start);
          return std::vector<double>{peak_rss_mb(), current_rss_mb(), bytes_on_disk((dir / "bare.txt").string()) / 1e6,
                                     session_s, exit_s};
        },
        5);
    state.counters["peak_mb"] = game[0];
    state.counters["after_mb"] = game[1];
    state.counters["file_mb"] = game[2];
    state.counters["session_s"] = game[3];
    state.counters["exit_s"] = game[4];
    state.counters["bare_peak_mb"] = bare[0];
    state.counters["bare_after_mb"] = bare[1];
    state.counters["bare_file_mb"] = bare[2];
    state.counters["bare_session_s"] = bare[3];
    state.counters["bare_exit_s"] = bare[4];
  }
}
BENCHMARK(BM_TwentyLongChatLines)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
