#pragma once

// The middle value of a benchmark's samples (the upper one of an even
// count; 0 for none): the figure that a round disturbed by another program
// does not move.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace testsupport {

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

}  // namespace testsupport
