#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/sound/sound_pool.h"
#include "tests/input/manual_clock.h"
#include "tests/match/match_fixture.h"
#include "tests/support/temp_dirs.h"

// A match on one machine with a sound pack holding the world's sounds and
// a clock that moves only when the test says so. Every timer of the game
// reads that clock and was made on it.
class housekeeping_test : protected manual_clock_first, public match_test {
 protected:
  housekeeping_test();
  ~housekeeping_test() override;

  // The sounds g.p started since the last call: file name, position, pitch.
  struct started {
    std::string name;
    double x, y, z;
    float pitch;
    bool placed_3d;
    bool looping;
  };
  std::vector<started> new_sounds();
  std::vector<std::string> new_sound_names();

  // Requests the server received since the last call, as "R text" for a
  // reliable one and "U text" for an unreliable one, channel 0 only.
  std::vector<std::string> sent();

  testsupport::temp_dir dir_;

 private:
  std::set<pool_item> seen_;  // held, so no address is reused
};

// The sound names every world test finds in the pack.
extern const std::vector<std::string> world_sound_names;
