// One server edit of the map (a platform updated, removed and added again,
// named in the middle of the list) with the map's texts on g kept in step,
// on a map of 1,000 platforms beside one of 500,000 (the element cap).

#include <benchmark/benchmark.h>

#include <string>

#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/support/temp_dirs.h"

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

}  // namespace

// Arg: platforms on the map. Each iteration is three edits of platforms in
// the middle of the list: an update there and back, a removal and the same
// platform added again (at the end).
static void BM_MapEdit(benchmark::State& state) {
  testsupport::settings_dir settings;
  build_globals();
  const int count = static_cast<int>(state.range(0));
  load_map(platforms(count));
  int k = count / 2;
  for (auto _ : state) {
    const double x = (k % 1000) * 30, y = (k / 1000) * 30;
    update_platform(x, x + 25, y, y + 25, 0, 0, "wood", x, x + 25, y, y + 25, 0, 0, "stone");
    remove_platform(x, x + 25, y, y + 25, 0, 0, "stone");
    spawn_platform(x, x + 25, y, y + 25, 0, 0, "wood");
    k = k + 1 < count ? k + 1 : count / 2;
  }
  if (g.map.size() != static_cast<std::size_t>(count)) state.SkipWithError("the texts of g fell out of step");
  state.counters["per_edit_s"] = benchmark::Counter(
      3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  clear_map();
}
BENCHMARK(BM_MapEdit)->Arg(1'000)->Arg(500'000);

BENCHMARK_MAIN();
