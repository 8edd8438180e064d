#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

namespace testsupport {

// A line of the speech log as the text it stands for: a text spoken
// without cutting off the speech before it carries a mark, dropped here.
std::string spoken_text(const std::string& line);
// The line the log holds for `text` spoken that way.
std::string queued(const std::string& text);

// Points KALVORA_SPEECH_LOG at a fresh file for as long as the object lives;
// the client then appends every spoken text to it as one line.
class speech_log {
 public:
  speech_log();
  ~speech_log();
  speech_log(const speech_log&) = delete;
  speech_log& operator=(const speech_log&) = delete;

  std::string path() const { return file_.string(); }
  // The texts spoken so far, in order.
  std::vector<std::string> lines() const;
  // The same as the log holds them: a text that waited its turn is
  // queued(text), one that cut off the speech before it is the text alone.
  std::vector<std::string> marked_lines() const;
  // Waits until the text `line` has been spoken (also before the call).
  bool wait_for(const std::string& line, std::chrono::milliseconds limit = wait_limit) const;
  // Forgets what was spoken so far (empties the file).
  void clear();

 private:
  temp_dir dir_;
  std::filesystem::path file_;
};

}  // namespace testsupport
