// A server that vanishes without a word, on a link with a long round trip:
// the client tells it within its bound, not after ENet's own time-out, which
// grows with the round trip (over half a minute at 200 ms).
#include <gtest/gtest.h>

#include <algorithm>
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

// A client connected to the scripted server through a link without delay.
class NetworkTimeoutOnAFastLink : public testing::Test {
 protected:
  void SetUp() override {
    // Enough round trips that ENet's estimate of the round trip (half a
    // second before any) comes down to the link's.
    ASSERT_NO_FATAL_FAILURE(connect_through(n, server, link, 40));
  }

  testsupport::scripted_server server;
  slow_link link{server.port(), 0ms};
  network n;
};

// On a fast link ENet's resends run out within a second or two of the cut:
// the client tells of the lost server at the sooner bound, not the later one.
TEST_F(NetworkTimeoutOnAFastLink, AServerThatVanishesIsToldAtTheSoonerBound) {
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

// A server that hears the client no more while what it sends still comes
// (a link lost one way): nothing falls silent, so only ENet's resends tell
// that the server is gone. Once they ran out the client gives up at the
// first resend due after the sooner bound, where the later bound would let
// it resend for five seconds more.
TEST_F(NetworkTimeoutOnAFastLink, AServerThatHearsTheClientNoMoreIsGivenUpAtTheSoonerBound) {
  link.deafen_server();
  const auto cut_at = clock_type::now();
  const auto deadline = cut_at + network::lost_after + testsupport::scaled(10s);
  bool lost = false;
  while (!lost && clock_type::now() < deadline) {
    server.send(1, "still here", false);
    for (int i = 0; i < 10 && !lost; ++i) {
      lost = n.request().type == event_disconnect;
      std::this_thread::sleep_for(5ms);
    }
  }
  ASSERT_TRUE(lost) << "no disconnect within "
                    << std::chrono::duration_cast<std::chrono::seconds>(clock_type::now() - cut_at).count() << " s";
  EXPECT_GE(clock_type::now() - cut_at, network::lost_soonest);

  // By the client's own clock, from the first packet the server missed.
  const std::vector<std::uint16_t> sends = link.unheard_reliable_sends();
  ASSERT_FALSE(sends.empty());
  std::vector<int> after_first;
  for (const std::uint16_t at : sends) after_first.push_back(static_cast<std::uint16_t>(at - sends.front()));
  const auto soonest = static_cast<int>(network::lost_soonest.count());
  // The resends run out at the sixth send; a round trip so long (a busy
  // machine) that it comes after the sooner bound leaves nothing to show.
  const auto within = std::count_if(after_first.begin(), after_first.end(), [&](int t) { return t < soonest; });
  if (within < 6) GTEST_SKIP() << "only " << within << " sends within " << soonest << " ms";
  EXPECT_LT(after_first.back(), soonest) << "sent again " << after_first.back() << " ms after the first";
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
