// Costs of the sound pool's hot calls: starting a 3-D sound whose name is
// already decoded, and moving the listener with many sounds playing.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/sound/audio.h"
#include "engine/sound/sound_pool.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/temp_dirs.h"

namespace {

void open_pack_once() {
  static testsupport::temp_dir* dir = [] {
    auto* d = new testsupport::temp_dir("kalvora-bench");
    soundtest::make_open_pack(d->path(), {"step.ogg", "loop.ogg"}, 1.0);
    return d;
  }();
  (void)dir;
}

void BM_play_3d_cached(benchmark::State& state) {
  open_pack_once();
  SoundPool p;
  p.destroy_sound(p.play_3d("step.ogg", 0, 0, 0, 1, 1, 0, 0, false));  // decode once
  double x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.play_3d("step.ogg", 0, 0, 0, x, 3, 0, 0.5, false));
    x += 0.25;
    if (p.items.size() >= 128) {
      state.PauseTiming();
      p.destroy_all();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_play_3d_cached);

void BM_update_listener_3d(benchmark::State& state) {
  open_pack_once();
  SoundPool p;
  const int sources = static_cast<int>(state.range(0));
  for (int i = 0; i < sources; ++i) p.play_3d("loop.ogg", 0, 0, 0, i % 20, i / 20, 0, 0, true);
  if (static_cast<int>(p.items.size()) != sources) state.SkipWithError("sources not started");
  double facing = 0;
  for (auto _ : state) {
    p.update_listener_3d(1, 2, 0, calculate_theta(facing));
    facing = facing >= 359 ? 0 : facing + 1;
  }
  state.counters["sources"] = static_cast<double>(p.items.size());
}
BENCHMARK(BM_update_listener_3d)->Arg(200);

}  // namespace

int main(int argc, char** argv) {
  // No sound card needed: OpenAL Soft's null output mixes as a real one would.
  setenv("ALSOFT_DRIVERS", "null", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
