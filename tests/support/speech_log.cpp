#include "tests/support/speech_log.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace testsupport {

speech_log::speech_log() : dir_("kalvora-speech"), file_(dir_.path() / "speech.log") {
  write_file(file_, "");
  setenv("KALVORA_SPEECH_LOG", file_.c_str(), 1);
}

speech_log::~speech_log() { unsetenv("KALVORA_SPEECH_LOG"); }

std::vector<std::string> speech_log::lines() const {
  std::vector<std::string> out;
  std::ifstream in(file_);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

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
