// A server that vanishes without a word, on a link with a long round trip:
// the client tells it within its bound, not after ENet's own time-out, which
// grows with the round trip (over half a minute at 200 ms).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/network/network.h"
#include "tests/support/enet_server.h"
#include "tests/support/slow_link.h"
#include "tests/support/wait_limit.h"

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

namespace {

std::optional<network_event> next_connection_event(network& n, std::chrono::milliseconds limit) {
  const auto deadline = clock_type::now() + limit;
  while (clock_type::now() < deadline) {
    network_event e = n.request();
    if (e.type == event_connect || e.type == event_disconnect || e.type == event_receive) return e;
    std::this_thread::sleep_for(5ms);
  }
  return std::nullopt;
}

// Connects `n` as the login sets it up to `server` through `link`, then
// sends `round_trips` packets, each waited for at the server, so that
// ENet's estimate of the round trip comes to the link's.
void connect_through(network& n, testsupport::scripted_server& server, const testsupport::slow_link& link,
                     int round_trips) {
  ASSERT_TRUE(n.setup_client(100, 100));
  ASSERT_NE(n.connect("127.0.0.1", link.port()), 0);
  const auto e = next_connection_event(n, testsupport::wait_limit);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->type, event_connect);
  for (int i = 0; i < round_trips; ++i) {
    ASSERT_TRUE(n.send_reliable(0, "hello " + std::to_string(i), 0));
    ASSERT_TRUE(server.wait_for(0, "hello " + std::to_string(i)));
  }
}

}  // namespace

TEST(NetworkTimeout, AServerThatVanishesOnASlowLinkIsToldWithinTheBound) {
  testsupport::scripted_server server;
  testsupport::slow_link link(server.port(), 100ms);  // a round trip of 200 ms
  network n;
  ASSERT_NO_FATAL_FAILURE(connect_through(n, server, link, 5));

  link.cut();
  const auto cut_at = clock_type::now();
  // ENet's own time-out takes 34 s or more here; the bound is 10 s from the
  // oldest unanswered packet, sent within a ping interval of the cut.
  auto e = next_connection_event(n, network::lost_after + testsupport::scaled(10s));
  const auto waited = clock_type::now() - cut_at;
  ASSERT_TRUE(e) << "no disconnect within "
                 << std::chrono::duration_cast<std::chrono::seconds>(waited).count() << " s";
  EXPECT_EQ(e->type, event_disconnect);
  EXPECT_GE(waited, network::lost_soonest);
  // Counted from the last datagram that reached the client: given up after
  // silent_limit by the client's clock, and told within the rest of
  // lost_after (as much more in a slower build).
  EXPECT_LE(clock_type::now() - link.last_to_client(),
            network::silent_limit + testsupport::scaled(network::lost_after - network::silent_limit));
}

// On a fast link ENet's resends run out within a second or two of the cut:
// the client tells of the lost server at the sooner bound, not the later one.
TEST(NetworkTimeout, AServerThatVanishesOnAFastLinkIsToldAtTheSoonerBound) {
  testsupport::scripted_server server;
  slow_link link(server.port(), 0ms);
  network n;
  // Enough round trips that ENet's estimate of the round trip (half a
  // second before any) comes down to the link's.
  ASSERT_NO_FATAL_FAILURE(connect_through(n, server, link, 40));

  link.cut();
  const auto cut_at = clock_type::now();
  auto e = next_event(n, network::lost_after + testsupport::scaled(10s));
  const auto waited = clock_type::now() - cut_at;
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, event_disconnect);
  EXPECT_GE(waited, network::lost_soonest);
  // The later bound is measured from a packet sent after the cut.
  EXPECT_LT(waited, network::lost_after) << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
                                         << " ms";
}

// A server that still listens but is heard no more (its replies lost on the
// way): when the client gives it up, the server hears the client leave, with
// the data every leave of this client carries (0), not a time-out.
TEST(NetworkTimeout, AServerHeardNoMoreHearsTheClientLeave) {
  testsupport::scripted_server server;
  testsupport::slow_link link(server.port(), 100ms);  // ENet's own time-out far past the bound
  network n;
  ASSERT_NO_FATAL_FAILURE(connect_through(n, server, link, 5));

  link.silence_server();
  auto e = next_connection_event(n, network::lost_after + testsupport::scaled(10s));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, event_disconnect);
  ASSERT_TRUE(server.wait_disconnected());
  EXPECT_EQ(server.leaves(), 1);
  EXPECT_EQ(server.leave_data(), std::vector<uint32_t>{0});
}
