// Loopback figures of the network client against the scripted server.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/network/network.h"
#include "tests/support/enet_server.h"

using namespace std::chrono_literals;

namespace {

// A connected client; false when the connection could not be made.
bool connect_to(network& n, testsupport::scripted_server& server) {
  if (!n.setup_client(100, 100) || !n.connect("127.0.0.1", server.port())) return false;
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline)
    if (n.request().type == event_connect) return server.wait_connected();
  return false;
}

// From send_reliable until the server has the packet.
void send_reliable_until_server_receives(benchmark::State& state) {
  testsupport::scripted_server server;
  network n;
  if (!connect_to(n, server)) return state.SkipWithError("no connection");
  for (auto _ : state) {
    server.clear_packets();
    n.send_reliable(0, "fire pistol", 0);
    if (!server.wait_count(1)) return state.SkipWithError("packet lost");
  }
}
BENCHMARK(send_reliable_until_server_receives)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Server messages handed out by request(), one per call, from the moment the
// server queues a batch until request() has returned all of it.
void request_delivers_server_messages(benchmark::State& state) {
  testsupport::scripted_server server;
  network n;
  if (!connect_to(n, server)) return state.SkipWithError("no connection");
  const auto batch = state.range(0);
  const std::string update = "update alice 120 64 3 0 main";
  for (auto _ : state) {
    for (int64_t i = 0; i < batch; ++i) server.send(20, update);
    auto deadline = std::chrono::steady_clock::now() + 30s;
    for (int64_t got = 0; got < batch;) {
      if (n.request().type == event_receive) ++got;
      else if (std::chrono::steady_clock::now() > deadline) return state.SkipWithError("messages lost");
    }
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(request_delivers_server_messages)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
