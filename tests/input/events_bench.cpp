// Idle cost of the input pump: with pacing the CPU time per pump should be a
// small share of its real time; without it the loop keeps a core busy.
// Compare the "CPU" and "Time" columns.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/input/events.h"
#include "tests/support/sdl_input.h"

namespace {

void idle_pump(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  testsupport::sdl_session sdl;
  set_event_pacing(state.range(0) != 0);
  for (auto _ : state) process_events();
}

void pump_with_a_key(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  testsupport::sdl_session sdl;
  set_event_pacing(true);
  for (auto _ : state) {
    testsupport::push_key_down(SDLK_a);
    process_events();
    benchmark::DoNotOptimize(key_pressed(SDLK_a));
  }
}

}  // namespace

BENCHMARK(idle_pump)->Arg(0)->Arg(1)->ArgName("pacing")->MinTime(2.0);
BENCHMARK(pump_with_a_key)->MinTime(1.0);
BENCHMARK_MAIN();
