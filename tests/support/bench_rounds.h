#pragma once

// What the benchmarks measure with: the middle value of their samples, and
// two sides of one comparison timed in rounds side by side.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

// The middle value (the upper one of an even count; 0 for none): the
// figure that a round disturbed by another program does not move.
inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

// Runs a round of `small` and one of `large` each iteration (each returns
// the seconds its unit of work took), which goes first taking turns. A
// machine shared with other programs gives some rounds to them and drifts
// in speed over a run, and a figure measured minutes apart from its
// baseline drifted with it: counter "ratio" is the median of the ratios of
// rounds run side by side, "small_<unit>" and "large_<unit>" each side's
// median, `per_second` units to the second.
template <class Small, class Large>
void rounds_side_by_side(benchmark::State& state, Small&& small, Large&& large, const std::string& unit,
                         double per_second) {
  std::vector<double> small_s, large_s, ratios;
  bool small_first = true;
  for (auto _ : state) {
    double s = 0, l = 0;
    if (small_first) {
      s = small();
      l = large();
    } else {
      l = large();
      s = small();
    }
    small_first = !small_first;
    small_s.push_back(s);
    large_s.push_back(l);
    ratios.push_back(l / s);
  }
  state.counters["small_" + unit] = median(small_s) * per_second;
  state.counters["large_" + unit] = median(large_s) * per_second;
  state.counters["ratio"] = median(ratios);
}

}  // namespace testsupport
