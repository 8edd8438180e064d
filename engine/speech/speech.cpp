#include "engine/speech/speech.h"

#include <fcntl.h>
#include <libspeechd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

// How long to wait before trying the speech service again after it failed
// (each failed attempt also costs libspeechd a small leak of its own).
constexpr auto reconnect_pause = std::chrono::seconds(30);
constexpr std::size_t kept_line_capacity = 4096;

struct speech_output {
  std::mutex lock;
  SPDConnection* connection = nullptr;
  bool reported = false;
  std::chrono::steady_clock::time_point next_attempt{};
  std::string last;
  // The speech log stays open while its path stays the same: a burst of
  // texts costs one write each, not an open and a close as well.
  std::string log_path;
  int log_fd = -1;
  // The line being written, kept for its capacity unless a long text
  // made it large.
  std::string line;
};

// Never destroyed: worker threads may still speak while the process ends.
speech_output& output() {
  static speech_output* o = new speech_output;
  return *o;
}

// Caller holds o.lock. Each line is one write to a file opened for
// appending, so lines from several threads and processes never interleave.
// One line per text, whatever the text holds; a text that waits for the
// speech before it instead of cutting it off ends in speech_log_queued_mark.
void append_to_log(speech_output& o, const char* path, const std::string& text, bool cut_off) {
  if (o.log_fd < 0 || o.log_path != path) {
    if (o.log_fd >= 0) close(o.log_fd);
    o.log_path = path;
    o.log_fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (o.log_fd < 0) {
      o.log_path.clear();
      return;
    }
  }
  std::string& line = o.line;
  line.assign(text);
  for (char& c : line)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  if (!cut_off) line += speech_log_queued_mark;
  line += '\n';
  // A failed write is dropped like a log that cannot be opened; the next
  // text opens the file afresh.
  if (write(o.log_fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    close(o.log_fd);
    o.log_fd = -1;
  }
  if (line.capacity() > kept_line_capacity) std::string().swap(line);
}

// Caller holds o.lock.
SPDConnection* connection(speech_output& o) {
  if (o.connection) return o.connection;
  const auto now = std::chrono::steady_clock::now();
  if (now < o.next_attempt) return nullptr;
  char* error = nullptr;
  o.connection = spd_open2("kalvora", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
  if (!o.connection) {
    o.next_attempt = now + reconnect_pause;
    if (!o.reported) {
      std::fprintf(stderr, "speech: no speech service (%s); texts will not be spoken\n", error ? error : "unknown error");
      o.reported = true;
    }
  }
  std::free(error);
  return o.connection;
}

void drop_connection(speech_output& o) {
  spd_close(o.connection);
  o.connection = nullptr;
  o.next_attempt = std::chrono::steady_clock::now() + reconnect_pause;
}

}  // namespace

void speak(const std::string& text, bool interrupt, bool remember) {
  speech_output& o = output();
  // Read on every call (a test points it elsewhere while running), but
  // without a copy: a burst of texts speaks each one.
  const char* log_path = std::getenv("KALVORA_SPEECH_LOG");
  const bool to_log = log_path && *log_path;
  std::lock_guard<std::mutex> hold(o.lock);
  if (text.empty()) {
    if (interrupt && !to_log)
      if (SPDConnection* c = connection(o)) spd_cancel(c);
    return;
  }
  if (remember) o.last = text;
  SPDConnection* c = nullptr;
  if (!to_log && !(c = connection(o))) return;
  // One decision for the speech service and the log, so the log tells
  // what the service was asked to do.
  bool cut_off = false;
  if (interrupt) {
    cut_off = true;
    if (c) spd_cancel(c);
  }
  if (to_log) {
    append_to_log(o, log_path, text, cut_off);
    return;
  }
  // TEXT priority queues behind earlier texts of this client when not
  // interrupting, and yields to other programs' important messages.
  if (spd_say(c, SPD_TEXT, text.c_str()) < 0) drop_connection(o);
}

void speak(long long number, bool interrupt, bool remember) { speak(std::to_string(number), interrupt, remember); }

std::string last_spoken_text() {
  speech_output& o = output();
  std::lock_guard<std::mutex> hold(o.lock);
  return o.last;
}

void stop_speech() { speak(std::string(), true, false); }
