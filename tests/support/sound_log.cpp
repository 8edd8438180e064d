/*
 * Collects the sounds noted in a temporary log file, reading it afresh at each query.
 */
#include "tests/support/sound_log.h"

#include <cstdlib>
#include <string_view>

namespace testsupport {

// file_ is built from dir_, so dir_ must stay declared first. The file exists before the variable
// names it.
sound_log::sound_log() : dir_("kalvora-sounds"), file_((dir_.path() / "sounds.log").string()) {
  clear();
  setenv("KALVORA_SOUND_LOG", file_.c_str(), 1);
}

sound_log::~sound_log() { unsetenv("KALVORA_SOUND_LOG"); }

std::vector<std::string> sound_log::lines() const { return read_lines(file_); }

std::vector<std::string> sound_log::played() const {
  constexpr std::string_view play = "play ";
  std::vector<std::string> names;
  for (const std::string& line : lines())
    if (line.starts_with(play)) names.push_back(line.substr(play.size()));
  return names;
}

void sound_log::clear() { write_file(file_, ""); }

}  // namespace testsupport
