#pragma once

#include <algorithm>
#include <chrono>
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

// The median of 15 runs of `work`, in seconds: a run another program took
// the processor from does not move it.
template <class Work>
double median_seconds(Work&& work) {
  std::vector<double> took;
  for (int i = 0; i < 15; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    took.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(took.begin(), took.begin() + 7, took.end());
  return took[7];
}
