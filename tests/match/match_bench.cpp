// An idle match frame (CPU share of one core, frames per second, with and
// without the input pump's pacing), the time from a pushed key to its
// request arriving at the scripted server, and a burst of server texts
// drained by the frame loop; each beside a bare SDL2 + ENet program doing
// the same in the same run (the bare_* benchmarks).
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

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
  static inline long long received = 0;  // server messages the frames took
  testsupport::sdl_session sdl;
  testsupport::speech_log speech;
  testsupport::scripted_server server;

  match() {
    build_globals();
    g.netloop = [](bool events, bool request) {
      netloop(events, request);
      if (g.e.type == event_receive) ++received;
    };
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
double p99_us(std::vector<double>& seconds) {
  if (seconds.empty()) return 0;
  std::sort(seconds.begin(), seconds.end());
  return seconds[std::min(seconds.size() - 1, seconds.size() * 99 / 100)] * 1e6;
}

void BM_KeyToRequest(benchmark::State& state) {
  match& m = the_match();
  g.inve = true;
  std::vector<double> took;
  for (auto _ : state) {
    m.server.clear_packets();
    const auto start = std::chrono::steady_clock::now();
    testsupport::push_key(SDLK_ESCAPE);
    // After each frame wait for the packet itself: polling with more
    // frames would count the next frame's idle sleep as latency.
    while (true) {
      kalvoraloop();
      if (m.server.wait_for(0, "outmotor", 20ms)) break;
    }
    took.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.SetIterationTime(took.back());
  }
  g.inve = false;
  state.counters["p99_us"] = p99_us(took);
}
BENCHMARK(BM_KeyToRequest)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// 5,000 texts on channel 0 (each spoken: appended to the speech log), from
// the server's first send until the frame loop has taken the last one.
void BM_BurstDrained(benchmark::State& state) {
  match& m = the_match();
  constexpr int burst = 5000;
  for (auto _ : state) {
    const long long goal = match::received + burst;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < burst; ++i) m.server.send(0, "notice " + std::to_string(i));
    const auto deadline = start + 60s;
    while (match::received < goal && std::chrono::steady_clock::now() < deadline) kalvoraloop();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_BurstDrained)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The bare program: an SDL2 window's events and one ENet host, no game.
struct bare_client {
  ENetHost* host = enet_host_create(nullptr, 1, 21, 0, 0);
  ENetPeer* peer = nullptr;
  explicit bare_client(testsupport::scripted_server& server) {
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = server.port();
    peer = enet_host_connect(host, &a, 21, 0);
    ENetEvent e;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline)
      if (enet_host_service(host, &e, 10) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) return;
    throw std::runtime_error("bare client: no connection");
  }
  ~bare_client() {
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(host);
  }
};

// Idle: the bare program sleeps in SDL's event wait and services ENet.
void bare_IdleClientBlockingOnEvents(benchmark::State& state) {
  match& m = the_match();
  bare_client c(m.server);
  const double cpu_before = cpu_seconds();
  const auto wall_before = std::chrono::steady_clock::now();
  SDL_Event e;
  ENetEvent n;
  for (auto _ : state) {
    SDL_WaitEventTimeout(&e, 10);
    while (enet_host_service(c.host, &n, 0) > 0)
      if (n.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(n.packet);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  state.counters["cpu_share"] = (cpu_seconds() - cpu_before) / wall;
}
BENCHMARK(bare_IdleClientBlockingOnEvents)->MinTime(3.0)->UseRealTime();

// Key to the wire: the bare program busy-polls SDL and sends at once.
void bare_KeyToRequestBusyLoop(benchmark::State& state) {
  match& m = the_match();
  bare_client c(m.server);
  std::vector<double> took;
  SDL_Event e;
  ENetEvent n;
  for (auto _ : state) {
    m.server.clear_packets();
    const auto start = std::chrono::steady_clock::now();
    testsupport::push_key(SDLK_ESCAPE);
    bool sent = false;
    while (true) {
      while (!sent && SDL_PollEvent(&e)) {
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) {
          enet_peer_send(c.peer, 0, enet_packet_create("outmotor", 8, ENET_PACKET_FLAG_RELIABLE));
          enet_host_flush(c.host);
          sent = true;
        }
      }
      while (enet_host_service(c.host, &n, 0) > 0)
        if (n.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(n.packet);
      if (sent && m.server.wait_for(0, "outmotor", 0ms)) break;
    }
    while (SDL_PollEvent(&e)) {
    }
    took.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.SetIterationTime(took.back());
  }
  state.counters["p99_us"] = p99_us(took);
}
BENCHMARK(bare_KeyToRequestBusyLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The burst: a bare ENet receiver appending each text to a file.
void bare_BurstToFile(benchmark::State& state) {
  match& m = the_match();
  constexpr int burst = 5000;
  bare_client c(m.server);
  std::FILE* out = std::tmpfile();
  ENetEvent n;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < burst; ++i) m.server.send(0, "notice " + std::to_string(i));
    int got = 0;
    const auto deadline = start + 60s;
    while (got < burst && std::chrono::steady_clock::now() < deadline) {
      while (got < burst && enet_host_service(c.host, &n, 1) > 0) {
        if (n.type != ENET_EVENT_TYPE_RECEIVE) continue;
        std::fwrite(n.packet->data, 1, n.packet->dataLength, out);
        std::fputc('\n', out);
        std::fflush(out);
        enet_packet_destroy(n.packet);
        ++got;
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::fclose(out);
  state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(bare_BurstToFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
