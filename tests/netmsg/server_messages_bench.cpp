// A burst of 10,000 server messages, half other players' position updates
// (channel 20) and half positional sounds (channel 3), taken one per
// network pump call as the frame does: messages applied per second and the
// time of one pump call while they arrive. The baseline is the same burst
// through the same pump with nothing handling the two channels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/world/player.h"
#include "game/netmsg/netloop.h"
#include "globals/globals.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/enet_server.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"

using namespace std::chrono_literals;

namespace {

constexpr int burst = 10000;
constexpr int listed_players = 50;

// The constructor's steps depend on each other: the globals exist before the sound pack and the
// client use them, and the player list and the messages are made only once the connection stands.
// the_match keeps one instance for both benchmarks, so they share the connection, the players and
// the exact texts.
struct match {
  testsupport::temp_dir dir;
  testsupport::speech_log speech;
  testsupport::scripted_server server;
  std::vector<std::string> messages;

  match() {
    build_globals();
    soundtest::make_open_pack(dir.path(), {"shot.ogg", "step.ogg"}, 0.05);
    if (!g.n.setup_client(100, 100) || g.n.connect("127.0.0.1", server.port()) == 0)
      throw std::runtime_error("no client");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (g.n.request().type != event_connect) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no connection");
      std::this_thread::sleep_for(1ms);
    }
    g.mapname = "main";
    for (int i = 0; i < listed_players; ++i)
      g.players.push_back(std::make_shared<player>(i, i, 0, "main", "p" + std::to_string(i), 48000));
    // Odd messages are position updates and even ones are sounds. For i = 1 the text is
    // "update_player 1.5 1 0 p1 main 1.5", for i = 2 "shot 2 2.5 0 main 100" and for i = 4 "step 4
    // 4.5 0 main 100". The remainder by listed_players keeps each update on a player already in
    // g.players.
    for (int i = 0; i < burst; ++i) {
      const std::string n = std::to_string(i % 97);
      messages.push_back(i % 2 ? "update_player " + n + ".5 " + n + " 0 p" + std::to_string(i % listed_players) +
                                     " main " + std::to_string(i % 360) + ".5"
                               : std::string(i % 4 ? "shot " : "step ") + n + " " + n + ".5 0 main 100");
    }
  }
};

// Built on the first call, which run_burst makes before its timed loop, so start-up and connecting
// stay out of the figures.
match& the_match() {
  static match m;
  return m;
}

const dispatch_tables& bare_tables() {
  static const dispatch_tables t;
  return t;
}

void run_burst(benchmark::State& state, const dispatch_tables& tables) {
  match& m = the_match();
  std::vector<double> call_us;
  // Three iterations record 30,000 calls, which fit in these 40,000 places, so the vector does not
  // grow while a burst is being timed.
  call_us.reserve(burst * 4);
  double applied_seconds = 0;
  long long applied = 0;
  for (auto _ : state) {
    // Sounds left by the previous iteration would otherwise add to the load of the next one.
    g.p.destroy_all();
    // The channel follows the same parity as the texts built in the constructor; changing one
    // without the other would send updates to the sound channel.
    for (int i = 0; i < burst; ++i) m.server.send(i % 2 ? 20 : 3, m.messages[i]);
    int received = 0;
    const auto start = std::chrono::steady_clock::now();
    while (received < burst) {
      const auto before = std::chrono::steady_clock::now();
      netloop(tables, false, true);
      const auto after = std::chrono::steady_clock::now();
      // Calls that brought no message are left out of the per-call times, but the time they took
      // still counts in the messages per second.
      if (g.e.type == event_receive) {
        ++received;
        call_us.push_back(std::chrono::duration<double, std::micro>(after - before).count());
      }
      if (after - start > 60s) throw std::runtime_error("the burst did not arrive");
    }
    applied_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    applied += burst;
  }
  std::sort(call_us.begin(), call_us.end());
  double sum = 0;
  for (double t : call_us) sum += t;
  state.counters["msgs_per_s"] = static_cast<double>(applied) / applied_seconds;
  state.counters["call_mean_us"] = sum / static_cast<double>(call_us.size());
  // The times are sorted by now: with 30,000 of them this reads index 29,700.
  state.counters["call_p99_us"] = call_us[call_us.size() * 99 / 100];
  state.counters["call_max_us"] = call_us.back();
}

void BM_BurstBare(benchmark::State& state) { run_burst(state, bare_tables()); }
void BM_BurstApplied(benchmark::State& state) { run_burst(state, netmsg_tables()); }
BENCHMARK(BM_BurstBare)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BurstApplied)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
