// A server that vanishes without a word, on a link with a long round trip:
// the client tells it within its bound, not after ENet's own time-out, which
// grows with the round trip (over half a minute at 200 ms).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>

#include "engine/network/network.h"
#include "tests/support/enet_server.h"

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

namespace {

// A UDP relay on 127.0.0.1 between one client and the server at
// `server_port`: every datagram arrives `delay` late, each way. Once cut,
// it passes nothing on, as a server that vanished.
class slow_link {
 public:
  slow_link(int server_port, std::chrono::milliseconds delay) : delay_(delay) {
    outer_ = bound_socket();
    inner_ = bound_socket();
    server_ = address(server_port);
    thread_ = std::thread([this] { run(); });
  }
  ~slow_link() {
    stop_ = true;
    thread_.join();
    close(outer_);
    close(inner_);
  }
  int port() const {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    getsockname(outer_, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
  }
  void cut() { cut_ = true; }

 private:
  struct datagram {
    clock_type::time_point due;
    bool to_server;
    std::string bytes;
  };
  static sockaddr_in address(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  static int bound_socket() {
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = address(0);
    bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return s;
  }
  void run() {
    while (!stop_) {
      pollfd fds[2] = {{outer_, POLLIN, 0}, {inner_, POLLIN, 0}};
      poll(fds, 2, 1);
      for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        char buffer[65536];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = recvfrom(fds[i].fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0 || cut_) continue;
        if (i == 0) client_ = from;
        queue_.push_back({clock_type::now() + delay_, i == 0, std::string(buffer, static_cast<std::size_t>(n))});
      }
      while (!queue_.empty() && queue_.front().due <= clock_type::now()) {
        const datagram& d = queue_.front();
        if (!cut_) {
          const int via = d.to_server ? inner_ : outer_;
          const sockaddr_in& to = d.to_server ? server_ : client_;
          sendto(via, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        queue_.pop_front();
      }
    }
  }

  std::chrono::milliseconds delay_;
  int outer_ = -1, inner_ = -1;  // facing the client, facing the server
  sockaddr_in server_{}, client_{};
  std::deque<datagram> queue_;
  std::atomic<bool> cut_{false}, stop_{false};
  std::thread thread_;
};

std::optional<network_event> next_event(network& n, std::chrono::milliseconds limit) {
  const auto deadline = clock_type::now() + limit;
  while (clock_type::now() < deadline) {
    network_event e = n.request();
    if (e.type == event_connect || e.type == event_disconnect || e.type == event_receive) return e;
    std::this_thread::sleep_for(5ms);
  }
  return std::nullopt;
}

}  // namespace

TEST(NetworkTimeout, AServerThatVanishesOnASlowLinkIsToldWithinTheBound) {
  testsupport::scripted_server server;
  slow_link link(server.port(), 100ms);  // a round trip of 200 ms
  network n;
  ASSERT_TRUE(n.setup_client(100, 100));  // as the login sets it up
  ASSERT_NE(n.connect("127.0.0.1", link.port()), 0);
  auto e = next_event(n, testsupport::wait_limit);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->type, event_connect);
  // A few round trips, so ENet's estimate of the round trip is the link's.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(n.send_reliable(0, "hello " + std::to_string(i), 0));
    ASSERT_TRUE(server.wait_for(0, "hello " + std::to_string(i)));
  }

  link.cut();
  const auto cut_at = clock_type::now();
  // ENet's own time-out takes 34 s or more here; the bound is 10 s from the
  // oldest unanswered packet, sent within a ping interval of the cut.
  e = next_event(n, network::lost_after + 10s);
  const auto waited = clock_type::now() - cut_at;
  ASSERT_TRUE(e) << "no disconnect within "
                 << std::chrono::duration_cast<std::chrono::seconds>(waited).count() << " s";
  EXPECT_EQ(e->type, event_disconnect);
  EXPECT_GE(waited, network::lost_soonest);
}

// On a fast link ENet's resends run out within a second or two of the cut:
// the client tells of the lost server at the sooner bound, not the later one.
TEST(NetworkTimeout, AServerThatVanishesOnAFastLinkIsToldAtTheSoonerBound) {
  testsupport::scripted_server server;
  slow_link link(server.port(), 0ms);
  network n;
  ASSERT_TRUE(n.setup_client(100, 100));
  ASSERT_NE(n.connect("127.0.0.1", link.port()), 0);
  auto e = next_event(n, testsupport::wait_limit);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->type, event_connect);
  // Enough round trips that ENet's estimate of the round trip (half a
  // second before any) comes down to the link's.
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(n.send_reliable(0, "hello " + std::to_string(i), 0));
    ASSERT_TRUE(server.wait_for(0, "hello " + std::to_string(i)));
  }

  link.cut();
  const auto cut_at = clock_type::now();
  e = next_event(n, network::lost_after + 10s);
  const auto waited = clock_type::now() - cut_at;
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, event_disconnect);
  EXPECT_GE(waited, network::lost_soonest);
  // The later bound is measured from a packet sent after the cut.
  EXPECT_LT(waited, network::lost_after) << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
                                         << " ms";
}
