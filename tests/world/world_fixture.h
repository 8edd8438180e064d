#pragma once

#include <string>
#include <vector>

#include "tests/match/match_fixture.h"
#include "tests/support/temp_dirs.h"

// A match with the world modules: a sound pack holding the test's sounds on
// OpenAL Soft's loopback device, the client connected to a scripted server,
// speech in a log, and an empty world.
class world_test : public match_test {
 protected:
  explicit world_test(const std::vector<std::string>& sounds = default_sounds());
  ~world_test() override;

  static std::vector<std::string> default_sounds();
  // The file names of the sounds g.p holds now, in its order.
  static std::vector<std::string> pool_sounds();
  // The channel-0 texts received so far, reliable or not, then forgotten.
  std::vector<std::string> take_requests();

  testsupport::temp_dir dir_;
};

