/*
 * Gives tests a log file for speech, named by an environment variable, and reads it back with or
 * without the mark on queued lines.
 */
#include "tests/support/speech_log.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "engine/speech/speech.h"

namespace testsupport {

speech_log::speech_log() : dir_("kalvora-speech"), file_(dir_.path() / "speech.log") {
  write_file(file_, "");
  setenv("KALVORA_SPEECH_LOG", file_.c_str(), 1);
}

speech_log::~speech_log() { unsetenv("KALVORA_SPEECH_LOG"); }

std::string spoken_text(const std::string& line) {
  const std::string_view mark = speech_log_queued_mark;
  // Removes the mark only at the very end of the line, and only once. Other lines come back
  // unchanged.
  if (line.size() >= mark.size() && line.compare(line.size() - mark.size(), mark.size(), mark) == 0) {
    return line.substr(0, line.size() - mark.size());
  }
  return line;
}

std::string queued(const std::string& text) { return text + speech_log_queued_mark; }

std::vector<std::string> speech_log::marked_lines() const { return read_lines(file_); }

std::vector<std::string> speech_log::lines() const {
  std::vector<std::string> out = marked_lines();
  for (std::string& line : out) line = spoken_text(line);
  return out;
}

// Polls the file every 5 ms, comparing lines without their mark. A line already there counts, and
// even a zero limit gets one look because the deadline is checked after reading.
bool speech_log::wait_for(const std::string& line, std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto all = lines();
    if (std::find(all.begin(), all.end(), line) != all.end()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void speech_log::clear() { write_file(file_, ""); }

}  // namespace testsupport
