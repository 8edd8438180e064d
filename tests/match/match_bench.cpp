// An idle match frame (CPU share of one core, frames per second, with and
// without the input pump's pacing) and the time from a pushed key to its
// request arriving at the scripted server.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

#include "engine/input/events.h"
#include "game/controls/kalvoraloop.h"
#include "game/netmsg/netloop.h"
#include "globals/globals.h"
#include "tests/support/enet_server.h"
#include "tests/support/sdl_input.h"
#include "tests/support/speech_log.h"

using namespace std::chrono_literals;

namespace {

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One connected match for the whole program.
struct match {
  testsupport::sdl_session sdl;
  testsupport::speech_log speech;
  testsupport::scripted_server server;

  match() {
    build_globals();
    g.netloop = [](bool events, bool request) { netloop(events, request); };
    if (!g.n.setup_client(100, 100) || g.n.connect("127.0.0.1", server.port()) == 0)
      throw std::runtime_error("no client");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (g.n.request().type != event_connect) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no connection");
      std::this_thread::sleep_for(1ms);
    }
    g.mapname = "main";
    g.usemouse = 1;
  }
};

match& the_match() {
  static match m;
  return m;
}

void BM_IdleMatchFrame(benchmark::State& state) {
  the_match();
  set_event_pacing(state.range(0) != 0);
  const double cpu_before = cpu_seconds();
  const auto wall_before = std::chrono::steady_clock::now();
  for (auto _ : state) kalvoraloop();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  state.counters["cpu_share"] = (cpu_seconds() - cpu_before) / wall;
  state.counters["fps"] = static_cast<double>(state.iterations()) / wall;
  set_event_pacing(true);
}
BENCHMARK(BM_IdleMatchFrame)->ArgName("pacing")->Arg(1)->Arg(0)->MinTime(3.0)->UseRealTime();

// In a vehicle Escape sends "outmotor" from the frame that sees the key.
void BM_KeyToRequest(benchmark::State& state) {
  match& m = the_match();
  g.inve = true;
  for (auto _ : state) {
    m.server.clear_packets();
    const auto start = std::chrono::steady_clock::now();
    testsupport::push_key(SDLK_ESCAPE);
    while (true) {
      kalvoraloop();
      if (m.server.wait_for(0, "outmotor", 0ms)) break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  g.inve = false;
}
BENCHMARK(BM_KeyToRequest)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
