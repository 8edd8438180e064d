// One server edit of the map (a platform updated, removed and added again,
// named in the middle of the list) with the map's texts on g kept in step,
// on a map of 1,000 platforms beside one of 500,000 (the element cap).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>

#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/bench_rounds.h"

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

// The edits on 1,000 and on 500,000 platforms in rounds side by side;
// each map is swapped in as the game's map for its round, and a round of
// edits first runs once untimed so that each map meets the caches as it
// would after its own edits.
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
  testsupport::rounds_side_by_side(
      state, [&] { return round(maps[0]); }, [&] { return round(maps[1]); }, "us", 1e6);
  for (edited_map& m : maps) {
    m.swap_in_or_out();
    if (g.map.size() != static_cast<std::size_t>(m.count)) state.SkipWithError("the texts of g fell out of step");
    m.swap_in_or_out();
  }
  clear_map();
}
BENCHMARK(BM_MapEdit)->Iterations(200);

BENCHMARK_MAIN();
