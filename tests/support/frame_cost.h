#pragma once

// What the frame-cost tests measure with.

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/world/door.h"
#include "globals/globals.h"

namespace testsupport {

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

// The median seconds of the least a step that looks at every door of g
// does: take each in hand.
inline double door_walk_seconds() {
  volatile double seen = 0;
  return median_seconds([&] {
    double sum = 0;
    for (std::size_t i = 0; i < g.doors.size(); ++i) {
      const std::shared_ptr<door> d = g.doors[i];
      sum += d->dx;
    }
    seen = sum;
  });
}

}  // namespace testsupport
