// One server edit of the map (a platform updated, removed and added again,
// named in the middle of the list) with the map's texts on g kept in step,
// on a map of 1,000 platforms beside one of 500,000 (the element cap).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/bench_median.h"

namespace {

std::string platforms(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int x = (i % 1000) * 30, y = (i / 1000) * 30;
    text += "platform:" + std::to_string(x) + ":" + std::to_string(x + 25) + ":" +
            std::to_string(y) + ":" + std::to_string(y + 25) + ":0:0:wood\n";
  }
  return text;
}

using testsupport::median;

// One map with its texts on g, set aside while the other is edited.
struct edited_map {
  int count = 0;
  int k = 0;  // the platform the next edits name
  world_map map;
  slot_texts texts;
  void swap_in_or_out() {
    std::swap(current_map(), map);
    std::swap(g.map, texts);
  }
};

// Three edits of platform k, in the middle of the list: an update there
// and back, a removal and the same platform added again (at the end).
void edit_once(edited_map& m) {
  const int k = m.k;
  const double x = (k % 1000) * 30, y = (k / 1000) * 30;
  update_platform(x, x + 25, y, y + 25, 0, 0, "wood", x, x + 25, y, y + 25, 0, 0, "stone");
  remove_platform(x, x + 25, y, y + 25, 0, 0, "stone");
  spawn_platform(x, x + 25, y, y + 25, 0, 0, "wood");
  m.k = k + 1 < m.count ? k + 1 : m.count / 2;
}

}  // namespace

// The edits on 1,000 and on 500,000 platforms run in rounds side by side,
// which of the two goes first taking turns; each map is swapped in as the
// game's map for its round, and a round of edits first runs once untimed so
// that each map meets the caches as it would after its own edits. A machine
// shared with other programs drifts in speed over a run, and a figure
// measured apart from its baseline drifted with it: the ratio is the
// median of the ratios of rounds run side by side, the times the medians of
// each side's rounds.
static void BM_MapEdit(benchmark::State& state) {
  testsupport::settings_dir settings;
  build_globals();
  edited_map maps[2];
  const int counts[2] = {1'000, 500'000};
  for (int i = 0; i < 2; ++i) {
    load_map(platforms(counts[i]));
    maps[i].count = counts[i];
    maps[i].k = counts[i] / 2;
    maps[i].swap_in_or_out();
  }
  constexpr int per_round = 256;
  auto round = [&](edited_map& m) {
    m.swap_in_or_out();
    for (int i = 0; i < per_round; ++i) edit_once(m);
    const auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < per_round; ++i) edit_once(m);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    m.swap_in_or_out();
    return s / (3 * per_round);
  };
  std::vector<double> small_s, large_s, ratios;
  int turn = 0;
  for (auto _ : state) {
    double small = 0, large = 0;
    if (turn == 0) {
      small = round(maps[0]);
      large = round(maps[1]);
    } else {
      large = round(maps[1]);
      small = round(maps[0]);
    }
    turn ^= 1;
    small_s.push_back(small);
    large_s.push_back(large);
    ratios.push_back(large / small);
  }
  for (edited_map& m : maps) {
    m.swap_in_or_out();
    if (g.map.size() != static_cast<std::size_t>(m.count)) state.SkipWithError("the texts of g fell out of step");
    m.swap_in_or_out();
  }
  state.counters["small_us"] = median(small_s) * 1e6;
  state.counters["large_us"] = median(large_s) * 1e6;
  state.counters["ratio"] = median(ratios);
  clear_map();
}
BENCHMARK(BM_MapEdit)->Iterations(200);

BENCHMARK_MAIN();
