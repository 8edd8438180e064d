// Cost of the per-frame guard that protects a menu from nested runs on the
// same object: a copy of the menu in every frame that has a callback.

#include <benchmark/benchmark.h>

#include "menu/menu.h"

static void BM_MenuCopy(benchmark::State& state) {
  sorvel::menu m;
  for (int i = 0; i < state.range(0); ++i) m.add_item("ambience" + std::to_string(i) + ".ogg", "ambience");
  for (auto _ : state) {
    sorvel::menu copy(m);
    benchmark::DoNotOptimize(copy.items.data());
  }
}
BENCHMARK(BM_MenuCopy)->Arg(2)->Arg(117)->Arg(1000);

BENCHMARK_MAIN();
