// The in-game keys as the player feels them: the time from a pushed key to
// its request at the scripted server for a walk step, a turn and a shot
// (median and 99th percentile over 1,000 presses), each beside a bare
// baseline (a request sent straight after the input pump, no handler
// table); and the time of an idle frame with every handler in place beside
// the bare pump and world update.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/events.h"
#include "game/controls/kalvoraloop.h"
#include "game/request_text.h"
#include "game/world/mainloop.h"
#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/support/enet_server.h"
#include "tests/support/sdl_input.h"
#include "tests/support/speech_log.h"

using namespace std::chrono_literals;
using bench_clock = std::chrono::steady_clock;

namespace {

constexpr int presses = 1000;

struct match {
  testsupport::sdl_session sdl;
  testsupport::speech_log speech;
  testsupport::scripted_server server;

  match() {
    build_globals();
    g.netloop = [](bool, bool) { g.e = g.n.request(); };
    if (!g.n.setup_client(100, 100) || g.n.connect("127.0.0.1", server.port()) == 0)
      throw std::runtime_error("no client");
    const auto deadline = bench_clock::now() + 5s;
    while (g.n.request().type != event_connect) {
      if (bench_clock::now() > deadline) throw std::runtime_error("no connection");
      std::this_thread::sleep_for(1ms);
    }
    g.mapname = "main";
    g.usemouse = 0;
    g.usesub = 1;
    g.weapons = {"punch"};
    g.weapons2 = {"feet"};
    load_map("platform:0:100:0:100:0:0:grass\n");
  }
};

match& the_match() {
  static match m;
  return m;
}

void report(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

// Pushes the key down, runs frames until the server holds a packet
// starting with `expected`, lets the key go and returns the microseconds
// it took. A frame limit keeps a key that never asks from hanging the run.
double key_to_request(match& m, SDL_Keycode key, const std::string& expected) {
  m.server.clear_packets();
  const auto start = bench_clock::now();
  testsupport::push_key_down(key);
  for (int frames = 0; !m.server.wait_for_prefix(0, expected, 0ms); ++frames) {
    if (frames > 100000) throw std::runtime_error("no " + expected + " at the server");
    kalvoraloop();
  }
  const double micros = std::chrono::duration<double, std::micro>(bench_clock::now() - start).count();
  testsupport::push_key_up(key);
  kalvoraloop();
  return micros;
}

void BM_KeyToRequest(benchmark::State& state) {
  match& m = the_match();
  const int which = static_cast<int>(state.range(0));
  std::vector<double> micros;
  for (auto _ : state) {
    micros.clear();
    for (int i = 0; i < presses; ++i) {
      switch (which) {
        case 0:  // walk: the Up arrow (layout 1), one step north
          g.me = {50, 50, 0};
          g.movetimer.force(100000);
          micros.push_back(key_to_request(m, SDLK_UP, "move_to_a"));
          break;
        case 1:  // turn: D (layout 1)
          micros.push_back(key_to_request(m, SDLK_d, "facing"));
          break;
        case 2:  // fire: the left Control key
          g.firetimer.force(100000);
          micros.push_back(key_to_request(m, SDLK_LCTRL, "fire punch"));
          break;
        default: {  // baseline: the pump, then the request straight away
          m.server.clear_packets();
          const auto start = bench_clock::now();
          testsupport::push_key(SDLK_F12);
          do process_events();
          while (!key_pressed(SDLK_F12));
          send_request("baseline");
          while (!m.server.wait_for_prefix(0, "baseline", 0ms)) g.n.request();
          micros.push_back(std::chrono::duration<double, std::micro>(bench_clock::now() - start).count());
        }
      }
    }
  }
  report(state, micros);
}
BENCHMARK(BM_KeyToRequest)
    ->ArgName("walk0_turn1_fire2_bare3")
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// An idle frame: every handler in place, against the pump and the world
// update alone. Pacing off, so the frame's own work is what is measured.
void BM_IdleFrame(benchmark::State& state) {
  the_match();
  set_event_pacing(false);
  const bool bare = state.range(0) != 0;
  for (auto _ : state) {
    if (bare) {
      process_events();
      mainloop();
    } else {
      kalvoraloop();
    }
  }
  set_event_pacing(true);
}
BENCHMARK(BM_IdleFrame)->ArgName("bare")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
