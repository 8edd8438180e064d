#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_dirs.h"

namespace testsupport {

// Points KALVORA_SOUND_LOG at a fresh file, where the client notes every
// sound it starts and stops ("play NAME", "stop NAME"). The client opens
// the log at its first sound and keeps it for the rest of the process, so
// a test program that listens for sounds defines one of these at namespace
// scope: it is then in place before any test plays anything.
class sound_log {
 public:
  sound_log();
  ~sound_log();
  sound_log(const sound_log&) = delete;
  sound_log& operator=(const sound_log&) = delete;

  // The lines noted since the last clear, in order.
  std::vector<std::string> lines() const;
  // Only the sounds started ("play NAME" lines), by name.
  std::vector<std::string> played() const;
  // Forgets what was noted so far (empties the file the client keeps open
  // for appending).
  void clear();

 private:
  temp_dir dir_;
  std::string file_;
};

}  // namespace testsupport
