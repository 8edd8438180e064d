#include "engine/util/background_writes.h"

#include <condition_variable>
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
    if (!write_file_atomic(next.path, next.data, next.mode, &error)) std::cerr << next.what << ": " << error << "\n";
    next = {};
    lock.lock();
    s.writing = false;
    if (s.waiting.empty()) s.done.notify_all();
  }
}

}  // namespace

void write_file_later(const std::string& path, std::string data, mode_t mode, const std::string& what) {
  background_writer_state& s = background_writer();
  std::lock_guard lock(s.m);
  if (!s.started) {
    std::thread(write_in_turn).detach();
    s.started = true;
  }
  for (pending_write& w : s.waiting) {
    if (w.path != path) continue;
    w.data = std::move(data);
    w.mode = mode;
    w.what = what;
    return;
  }
  s.waiting.push_back({path, std::move(data), mode, what});
  s.wake.notify_one();
}

void finish_file_writes() {
  background_writer_state& s = background_writer();
  std::unique_lock lock(s.m);
  s.done.wait(lock, [&] { return s.waiting.empty() && !s.writing; });
}
