#include "engine/util/background_writes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#include "engine/util/atomic_file.h"

namespace {

struct pending_write {
  std::string path;
  std::string data;
  mode_t mode;
  std::string what;
  bool append = false;  // added at the file's end rather than written whole
  // An addition: what became of it, told to whoever waits on it.
  std::shared_ptr<addition_outcome> outcome;
  // A whole write: the addition it is made after, if any.
  file_addition after;
};

struct background_writer_state {
  std::mutex m;
  std::condition_variable wake;
  std::condition_variable done;
  std::deque<pending_write> waiting;
  bool writing = false;
  bool started = false;
};

// Never destroyed: the worker may still wait on it while the program's
// static objects go.
background_writer_state& background_writer() {
  static background_writer_state* s = new background_writer_state;
  return *s;
}

// Adds the lines `data` at the end of the file (made when missing, never
// through a link), flushed before the next write in turn. An addition that
// fails part way (a full disk) is taken back, so that the file holds what
// it held before; when even that fails (or a crash cut the file short),
// the next addition starts on a line of its own rather than ending the cut
// one.
bool append_to_file(const std::string& path, const std::string& data, mode_t mode, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat before {};
  char last = '\n';
  if (::fstat(fd, &before) != 0 || (before.st_size > 0 && ::pread(fd, &last, 1, before.st_size - 1) != 1)) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  bool added = write_all(fd, last == '\n' ? data : "\n" + data);
  if (!added) {
    error = "cannot write " + path + ": " + std::strerror(errno);
  } else if (::fsync(fd) != 0) {
    added = false;
    error = "cannot flush " + path + ": " + std::strerror(errno);
  }
  if (!added && ::ftruncate(fd, before.st_size) != 0)
    error += "; cannot take back what was written of it: " + std::string(std::strerror(errno));
  ::close(fd);
  return added;
}

// The last write of `path` still waiting, or none.
pending_write* last_waiting(background_writer_state& s, const std::string& path) {
  for (auto w = s.waiting.rbegin(); w != s.waiting.rend(); ++w)
    if (w->path == path) return &*w;
  return nullptr;
}

void write_in_turn();

void start_writer(background_writer_state& s) {
  if (s.started) return;
  std::thread(write_in_turn).detach();
  s.started = true;
}

void write_in_turn() {
  background_writer_state& s = background_writer();
  std::unique_lock lock(s.m);
  for (;;) {
    s.wake.wait(lock, [&] { return !s.waiting.empty(); });
    pending_write next = std::move(s.waiting.front());
    s.waiting.pop_front();
    s.writing = true;
    lock.unlock();
    std::string error;
    // What it waits on came before it in turn, so it is known by now.
    if (next.after && next.after->state != addition_state::made) {
      std::cerr << next.what << ": refused " << next.path << ": the addition to " << next.after->path
                << " it is written after failed\n";
    } else {
      const bool written = next.append ? append_to_file(next.path, next.data, next.mode, error)
                                       : write_file_atomic(next.path, next.data, next.mode, &error);
      if (!written) std::cerr << next.what << ": " << error << "\n";
      if (next.outcome) next.outcome->state = written ? addition_state::made : addition_state::failed;
    }
    next = {};
    lock.lock();
    s.writing = false;
    if (s.waiting.empty()) s.done.notify_all();
  }
}

}  // namespace

void write_file_later(const std::string& path, std::string data, mode_t mode, const std::string& what,
                      file_addition after) {
  background_writer_state& s = background_writer();
  std::lock_guard lock(s.m);
  start_writer(s);
  // Only when nothing is to be added to it after that write (an addition
  // asked for later must still come after it), and when it waits on the
  // same addition: another one may come after it in turn.
  if (pending_write* w = last_waiting(s, path); w && !w->append && w->after == after) {
    w->data = std::move(data);
    w->mode = mode;
    w->what = what;
    return;
  }
  s.waiting.push_back({path, std::move(data), mode, what, false, nullptr, std::move(after)});
  s.wake.notify_one();
}

file_addition append_file_later(const std::string& path, std::string data, mode_t mode, const std::string& what) {
  background_writer_state& s = background_writer();
  std::lock_guard lock(s.m);
  start_writer(s);
  if (pending_write* w = last_waiting(s, path); w && w->append) {
    w->data += data;
    return w->outcome;
  }
  auto outcome = std::make_shared<addition_outcome>();
  outcome->path = path;
  s.waiting.push_back({path, std::move(data), mode, what, true, outcome, nullptr});
  s.wake.notify_one();
  return outcome;
}

void finish_file_writes() {
  background_writer_state& s = background_writer();
  std::unique_lock lock(s.m);
  s.done.wait(lock, [&] { return s.waiting.empty() && !s.writing; });
}
