// The network client against the scripted ENet server on 127.0.0.1.
#include "engine/network/network.h"

#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "tests/support/enet_server.h"
#include "tests/support/wait_limit.h"

using namespace testsupport;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

namespace {

// ENet's allocations of one size no other test sends, still held: the
// payloads of the packets a test sends at that size. Counted through
// ENet's own allocator hooks, set before any host exists.
constexpr std::size_t counted_size = 1001;  // one datagram: sent unreliably as it is
std::mutex counted_mutex;
std::unordered_set<void*> counted_blocks;

void* ENET_CALLBACK counting_malloc(size_t size) {
  void* block = std::malloc(size);
  if (block && size == counted_size) {
    std::lock_guard lock(counted_mutex);
    counted_blocks.insert(block);
  }
  return block;
}

void ENET_CALLBACK counting_free(void* block) {
  if (block) {
    std::lock_guard lock(counted_mutex);
    counted_blocks.erase(block);
  }
  std::free(block);
}

const bool counting_enet_allocations = [] {
  ENetCallbacks callbacks{counting_malloc, counting_free, nullptr};
  return enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0;
}();

std::size_t counted_blocks_held() {
  std::lock_guard lock(counted_mutex);
  return counted_blocks.size();
}

bool idle(const network_event& e) {
  return e.type != event_connect && e.type != event_receive && e.type != event_disconnect;
}

// Polls until an event that is not idle arrives; checks every idle one.
std::optional<network_event> next_event(network& n, std::chrono::milliseconds limit = testsupport::wait_limit) {
  auto deadline = clock_type::now() + limit;
  while (clock_type::now() < deadline) {
    network_event e = n.request();
    if (!idle(e)) return e;
    EXPECT_NE(e.channel, 5);
    EXPECT_NE(e.channel, 6);
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}

// Polls for `period` and fails on any event that is not idle.
void expect_only_idle(network& n, std::chrono::milliseconds period) {
  auto e = next_event(n, period);
  EXPECT_FALSE(e) << "unexpected event of type " << e->type << " on channel " << e->channel;
}

// A client set up the way the login does it and connected to `server`.
void connect_to(network& n, scripted_server& server) {
  ASSERT_TRUE(n.setup_client(100, 100));
  ASSERT_NE(n.connect("127.0.0.1", server.port()), 0);
  auto e = next_event(n);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->type, event_connect);
  ASSERT_TRUE(server.wait_connected());
}

// The local UDP ports of this process's IPv4 sockets.
std::set<int> own_udp_ports() {
  namespace fs = std::filesystem;
  std::set<std::string> inodes;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    std::string target = fs::read_symlink(fd.path(), error).string();
    if (!error && target.starts_with("socket:[")) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::set<int> ports;
  std::ifstream table("/proc/net/udp");
  std::string line;
  std::getline(table, line);  // header
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (inodes.count(inode)) ports.insert(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
  }
  return ports;
}

// A host that is not the game server trying to connect to the client.
struct stranger {
  ENetHost* host = enet_host_create(nullptr, 1, scripted_server::channel_count, 0, 0);
  explicit stranger(int port) {
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = static_cast<enet_uint16>(port);
    enet_host_connect(host, &a, scripted_server::channel_count, 0);
  }
  ~stranger() { enet_host_destroy(host); }
  bool gets_connected(std::chrono::milliseconds limit) {
    auto deadline = clock_type::now() + limit;
    ENetEvent e;
    while (clock_type::now() < deadline)
      if (enet_host_service(host, &e, 10) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) return true;
    return false;
  }
};

}  // namespace

TEST(Network, ConnectGivesOneConnectEventAndIdlePollsAreIdle) {
  scripted_server server;
  network n;
  // Before any set-up, and between set-up and the connect event, polls are idle.
  EXPECT_TRUE(idle(n.request()));
  ASSERT_TRUE(n.setup_client(100, 100));
  EXPECT_TRUE(idle(n.request()));

  int id = n.connect("127.0.0.1", server.port());
  ASSERT_NE(id, 0);
  EXPECT_EQ(n.peer, id);
  auto e = next_event(n);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, event_connect);
  EXPECT_EQ(e->peer_id, id);
  EXPECT_TRUE(server.wait_connected());
  expect_only_idle(n, 300ms);
  // One connection at a time: a second connect while it is up starts nothing.
  EXPECT_EQ(n.connect("127.0.0.1", server.port()), 0);
  EXPECT_EQ(server.connections(), 1);
}

TEST(Network, PacketsKeepChannelDeliveryAndPayloadBothWays) {
  scripted_server server;
  network n;
  connect_to(n, server);

  const std::string bytes("\x00\xff\x80\x01\xc3", 5);
  struct {
    int channel;
    std::string data;
    bool reliable;
  } cases[] = {{0, "fire pistol", true},
               {1, "hello there, \xc3\xa9t\xc3\xa9", true},
               {0, "move_to_a 1 2 3", false},
               {5, bytes, false},
               {6, bytes + bytes, false}};
  for (const auto& c : cases) {
    bool sent = c.reliable ? n.send_reliable(0, c.data, c.channel) : n.send_unreliable(0, c.data, c.channel);
    EXPECT_TRUE(sent);
    auto got = server.wait_for(c.channel, c.data);
    ASSERT_TRUE(got) << "channel " << c.channel;
    EXPECT_EQ(got->reliable, c.reliable) << "channel " << c.channel;

    server.send(c.channel, c.data, c.reliable);
    auto e = next_event(n);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, event_receive);
    EXPECT_EQ(e->channel, c.channel);
    EXPECT_EQ(e->message, c.data);
  }
}

TEST(Network, InvalidUtf8IsRepairedOnTextChannelsAndKeptOnByteChannels) {
  scripted_server server;
  network n;
  connect_to(n, server);

  const std::string broken = "say \xff\xc3(\xe2\x82 done";
  const std::string repaired("say \xef\xbf\xbd\xef\xbf\xbd(\xef\xbf\xbd done");
  struct {
    int channel;
    std::string expected;
  } cases[] = {{0, repaired}, {2, repaired}, {4, repaired}, {20, repaired}, {19, broken}, {5, broken}};
  for (const auto& c : cases) {
    server.send(c.channel, broken);
    auto e = next_event(n);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->channel, c.channel);
    EXPECT_EQ(e->message, c.expected) << "channel " << c.channel;
  }
}

TEST(Network, BurstIsQueuedAndReturnedOnePerRequestInOrder) {
  scripted_server server;
  network n;
  connect_to(n, server);

  constexpr int count = 2000;
  for (int i = 0; i < count; ++i) server.send(i % 2 ? 20 : 0, "update " + std::to_string(i));
  // Nobody polls meanwhile: the client must keep everything for later.
  std::this_thread::sleep_for(1500ms);
  int next[21] = {};
  next[20] = 1;
  for (int i = 0; i < count; ++i) {
    // On a loaded machine the last ones may still be on their way.
    const auto got = next_event(n);
    ASSERT_TRUE(got) << "call " << i;
    const network_event& e = *got;
    ASSERT_EQ(e.type, event_receive) << "call " << i;
    ASSERT_TRUE(e.channel == 0 || e.channel == 20);
    // Order is kept within each channel.
    EXPECT_EQ(e.message, "update " + std::to_string(next[e.channel]));
    next[e.channel] += 2;
  }
  EXPECT_TRUE(idle(n.request()));
}

// A frame that fell behind by more than the backlog's bound: what the
// server sent unreliably meanwhile is let go (said once on stderr when the
// frame has caught up), what it sent reliably all arrives, and what was let
// go is freed, not kept for the rest of the game.
TEST(Network, UnreliablePacketsLetGoBehindAFullBacklogAreFreed) {
  ASSERT_TRUE(counting_enet_allocations);
  const std::size_t held_before = counted_blocks_held();
  constexpr int rounds = 5, per_round = 20;
  std::string said;
  {
    scripted_server server;
    network n;
    connect_to(n, server);
    // Nobody reads: five of these fill the backlog's bound.
    const std::string big(14u << 20, 'r');
    constexpr int bigs = 5;
    static_assert(bigs * (14u << 20) > event_queue::default_limit);
    for (int i = 0; i < bigs; ++i) server.send(0, big);
    ASSERT_TRUE(server.wait_delivered(testsupport::scaled(60s)));

    // In rounds, each after the last was delivered: ENet's throttle, which
    // drops unreliable packets on a busy link, has recovered for each.
    testing::internal::CaptureStderr();
    const std::string unreliable(counted_size, 'u');
    for (int round = 0; round < rounds; ++round) {
      for (int i = 0; i < per_round; ++i) server.send(0, unreliable, false);
      server.send(0, "round " + std::to_string(round));
      ASSERT_TRUE(server.wait_delivered());
    }
    // A round's acknowledgement may leave before the client's service
    // thread has handed that round's packets on; a loaded machine can
    // pause it there. ENet reads no further datagram before it has handed
    // on what it read, so once a later message is acknowledged the last
    // round has met the full backlog too.
    server.send(0, "end");
    ASSERT_TRUE(server.wait_delivered());
    for (int i = 0; i < bigs; ++i) {
      const auto e = next_event(n);
      ASSERT_TRUE(e && e->type == event_receive) << i;
      ASSERT_EQ(e->message.size(), big.size()) << i;
    }
    for (int round = 0; round < rounds; ++round) {
      const auto e = next_event(n);
      ASSERT_TRUE(e && e->type == event_receive);
      EXPECT_EQ(e->message, "round " + std::to_string(round)) << "an unreliable one was kept past the bound";
    }
    const auto end = next_event(n);
    ASSERT_TRUE(end && end->type == event_receive);
    EXPECT_EQ(end->message, "end");

    // Caught up, the frame gets what comes unreliably again.
    std::optional<network_event> again;
    const auto deadline = clock_type::now() + testsupport::wait_limit;
    while (!again && clock_type::now() < deadline) {
      server.send(0, "now", false);
      again = next_event(n, 100ms);
    }
    said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->message, "now");
  }
  std::smatch let_go;
  ASSERT_TRUE(std::regex_search(said, let_go, std::regex("fell behind the server; ([0-9]+) unreliable packets were let go")))
      << said;
  EXPECT_GE(std::stoi(let_go[1]), 1);
  EXPECT_LE(std::stoi(let_go[1]), rounds * per_round);
  // Client and server gone, none of their payloads is still held.
  EXPECT_EQ(counted_blocks_held(), held_before) << "packets let go were never freed";
}

// The queue's ring grows while it has wrapped round (the oldest event then
// sits in the middle of it), shrinks once drained, and keeps its byte bound.
TEST(EventQueue, KeepsOrderAndBoundAcrossWrapGrowthAndDrain) {
  const size_t one = sizeof(network_event) + 4;  // a 4-byte message's share
  event_queue q(1000 * one);
  int pushed = 0;
  int popped = 0;
  auto push = [&](int n) {
    for (int i = 0; i < n; ++i) {
      char text[5];
      std::snprintf(text, sizeof text, "%04d", pushed++);
      q.push(network_event{event_receive, 0, 1, text});
    }
  };
  auto pop = [&](int n) {
    for (int i = 0; i < n; ++i) {
      char text[5];
      std::snprintf(text, sizeof text, "%04d", popped++);
      network_event e = q.pop();
      ASSERT_EQ(e.type, event_receive);
      ASSERT_EQ(e.message, text);
    }
  };
  // Fill, take some from the front, and push past the end so the ring
  // wraps, then on until it must grow while wrapped.
  push(40);
  pop(30);
  push(50);
  push(200);
  EXPECT_EQ(q.size(), 260u);
  EXPECT_FALSE(q.full());
  push(740);
  EXPECT_TRUE(q.full());  // 1,000 events of this size are the bound
  pop(1);
  EXPECT_FALSE(q.full());
  pop(999);
  EXPECT_TRUE(q.empty());
  EXPECT_TRUE(idle(q.pop()));

  // A flood's slots are given back once it has been read.
  event_queue big;
  for (int i = 0; i < 10000; ++i) big.push(network_event{event_receive, 20, 1, "x"});
  EXPECT_GE(big.capacity(), 10000u);
  for (int i = 0; i < 9999; ++i) big.pop();
  EXPECT_GE(big.capacity(), 10000u);  // not while events remain
  big.pop();
  EXPECT_LE(big.capacity(), event_queue::kept_slots);
}

// A clear (a connection's end) gives the whole bound back, as does a drain:
// the queue then takes exactly as much as a fresh one before it is full.
TEST(EventQueue, AClearOrADrainGivesBackTheWholeBound) {
  const size_t share = sizeof(network_event);  // an empty message's share
  const size_t limit = 3 * share + 10;
  event_queue q(limit);
  auto fill_to = [&](size_t total) {  // three events whose costs add up to total
    q.push(network_event{event_receive, 0, 1, std::string(total - 3 * share, 'a')});
    q.push(network_event{event_receive, 0, 1, ""});
    q.push(network_event{event_receive, 0, 1, ""});
  };
  auto drain = [&] {
    while (!q.empty()) q.pop();
  };
  auto takes_its_bound = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_FALSE(q.full());
    fill_to(limit - 1);
    EXPECT_FALSE(q.full()) << "one byte short of the bound";
    drain();
    EXPECT_FALSE(q.full());
    fill_to(limit);
    EXPECT_TRUE(q.full());
    drain();
    EXPECT_FALSE(q.full());
    fill_to(limit - 1);
    EXPECT_FALSE(q.full()) << "one byte short of the bound, after a drain";
    drain();
  };
  takes_its_bound("fresh");
  fill_to(limit);
  q.clear();
  EXPECT_TRUE(q.empty());
  takes_its_bound("after a clear of a full queue");
  q.clear();
  takes_its_bound("after a clear of an empty queue");
}

TEST(Network, TwoSendingThreadsAndAPollingThreadLoseNothing) {
  scripted_server server;
  server.on_receive([](scripted_server& s, const received_packet& p) { s.send(p.channel, p.data); });
  network n;
  connect_to(n, server);

  constexpr int count = 500;
  auto sender = [&](int channel, std::string prefix) {
    for (int i = 0; i < count; ++i) EXPECT_TRUE(n.send_reliable(0, prefix + std::to_string(i), channel));
  };
  std::vector<network_event> echoes;
  std::thread poller([&] {
    auto deadline = clock_type::now() + testsupport::wait_limit;
    while (echoes.size() < 2 * count && clock_type::now() < deadline) {
      network_event e = n.request();
      if (e.type == event_receive) echoes.push_back(std::move(e));
    }
  });
  std::thread chat(sender, 1, "chat ");
  std::thread commands(sender, 0, "cmd ");
  chat.join();
  commands.join();
  poller.join();

  ASSERT_TRUE(server.wait_count(2 * count));
  auto in_order = [&](auto&& channel_of, auto&& data_of, const auto& list) {
    int next[2] = {};
    for (const auto& item : list) {
      int c = channel_of(item);
      EXPECT_EQ(data_of(item), (c == 1 ? "chat " : "cmd ") + std::to_string(next[c]++));
    }
    EXPECT_EQ(next[0], count);
    EXPECT_EQ(next[1], count);
  };
  in_order([](const received_packet& p) { return p.channel; }, [](const received_packet& p) { return p.data; },
           server.packets());
  in_order([](const network_event& e) { return e.channel; }, [](const network_event& e) { return e.message; },
           echoes);
}

TEST(Network, ConnectToADeadPortYieldsNoEvent) {
  // A port held by a plain socket that never answers: a port merely let go
  // may be taken by a server of another test on the machine meanwhile.
  const int silent = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int dead_port = ntohs(address.sin_port);
  network n;
  ASSERT_TRUE(n.setup_client(100, 100));
  EXPECT_NE(n.connect("127.0.0.1", dead_port), 0);
  // Long enough for ENet to give the attempt up (about 30 s on loopback):
  // that must not surface as a disconnect of a connection that never was.
  expect_only_idle(n, 35s);
  EXPECT_FALSE(n.send_reliable(0, "anyone?", 0));
  close(silent);
}

TEST(Network, InboundConnectionsAreRefused) {
  for (bool close_first : {false, true}) {
    SCOPED_TRACE(close_first ? "after the server connection closed" : "while connected");
    scripted_server server;
    network n;
    connect_to(n, server);
    std::set<int> ports = own_udp_ports();
    ports.erase(server.port());
    ASSERT_EQ(ports.size(), 1u);
    int client_port = *ports.begin();

    if (close_first) {
      // The peer slot is free again once the connection is closed.
      n.disconnect_peer(n.peer);
      auto e = next_event(n);
      ASSERT_TRUE(e);
      EXPECT_EQ(e->type, event_disconnect);
      EXPECT_TRUE(server.wait_disconnected());
    }
    stranger intruder(client_port);
    EXPECT_FALSE(intruder.gets_connected(2s));
    expect_only_idle(n, 200ms);
    if (!close_first) {
      EXPECT_TRUE(n.send_reliable(0, "still mine", 0));
      EXPECT_TRUE(server.wait_for(0, "still mine"));
    }
  }
}

TEST(Network, ConnectionSurvivesFifteenSecondsWithoutRequest) {
  scripted_server server;
  network n;
  connect_to(n, server);

  // The frame thread is blocked: no call at all, while the server talks.
  for (int i = 0; i < 15; ++i) {
    server.send(0, "tick " + std::to_string(i));
    std::this_thread::sleep_for(1s);
  }
  EXPECT_EQ(server.disconnections(), 0);
  for (int i = 0; i < 15; ++i) {
    auto e = next_event(n);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message, "tick " + std::to_string(i));
  }
  EXPECT_TRUE(n.send_reliable(0, "still here", 0));
  EXPECT_TRUE(server.wait_for(0, "still here"));
}

TEST(Network, SendsWithoutAConnectionOrWithBadArgumentsFailQuietly) {
  scripted_server server;
  network n;
  EXPECT_FALSE(n.send_reliable(0, "voiceoff", 0));  // never set up
  ASSERT_TRUE(n.setup_client(100, 100));
  EXPECT_FALSE(n.send_unreliable(0, "xplay menu", 0));  // set up, not connected
  n.disconnect_peer(n.peer);                            // never connected
  n.disconnect_peer(0);

  int id = n.connect("127.0.0.1", server.port());
  ASSERT_TRUE(next_event(n));
  struct {
    int peer;
    int channel;
  } bad[] = {{1, 0}, {id, 0}, {-1, 0}, {0, -1}, {0, 21}, {0, 256}, {0, 1000}};
  for (const auto& b : bad) EXPECT_FALSE(n.send_reliable(b.peer, "x", b.channel)) << b.peer << " " << b.channel;
  EXPECT_TRUE(n.send_reliable(0, "", 20));
  EXPECT_TRUE(server.wait_for(20, ""));

  // Closed: the reset's "voiceoff" fails quietly, and closing again is harmless.
  n.disconnect_peer(n.peer);
  EXPECT_FALSE(n.send_reliable(0, "voiceoff", 0));
  auto e = next_event(n);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, event_disconnect);
  n.disconnect_peer(n.peer);
  n.disconnect_peer(id);
  expect_only_idle(n, 200ms);
  EXPECT_FALSE(n.send_reliable(0, "voiceoff", 0));

  EXPECT_EQ(n.connect("127.0.0.1", 0), 0);
  EXPECT_EQ(n.connect("", server.port()), 0);
}

TEST(Network, SetupAgainOrDestroyTearsTheOldClientDown) {
  scripted_server server;
  network n;
  connect_to(n, server);
  int first = n.peer;
  server.send(0, "never read");
  std::this_thread::sleep_for(200ms);

  // The login starts over without closing the old client first.
  ASSERT_TRUE(n.setup_client(100, 100));
  EXPECT_TRUE(server.wait_disconnected());
  EXPECT_TRUE(idle(n.request()));  // the old connection's events are gone
  int second = n.connect("127.0.0.1", server.port());
  EXPECT_NE(second, first);
  auto e = next_event(n);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, event_connect);
  EXPECT_EQ(e->peer_id, second);
  n.disconnect_peer(first);  // a stale id closes nothing
  EXPECT_TRUE(n.send_reliable(0, "second", 0));
  EXPECT_TRUE(server.wait_for(0, "second"));

  // The server announced a reboot.
  n.destroy();
  n.destroy();
  EXPECT_FALSE(n.send_reliable(0, "gone", 0));
  EXPECT_EQ(n.connect("127.0.0.1", server.port()), 0);
  EXPECT_TRUE(idle(n.request()));
  connect_to(n, server);
  EXPECT_EQ(server.connections(), 3);
}

TEST(Network, ClientAliveAtProcessExitIsTornDownCleanly) {
  // Like the shared state's client: a static object, still connected and
  // receiving when the process exits; its destructor stops the service thread.
  static scripted_server server;
  static network n;
  connect_to(n, server);
  for (int i = 0; i < 100; ++i) server.send(0, "late " + std::to_string(i));
}

// A leaving player's last request reaches the server even when its first
// datagram is lost: the disconnect waits for what is unacknowledged.
TEST(Network, DisconnectDeliversReliablePacketsStillUnacknowledged) {
  scripted_server server;
  network n;
  connect_to(n, server);
  server.lose_datagrams(1);
  ASSERT_TRUE(n.send_reliable(0, "close", 0));
  n.disconnect_peer(n.peer);
  EXPECT_TRUE(server.wait_for(0, "close")) << "the goodbye was thrown away";
  auto e = next_event(n);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, event_disconnect);
  EXPECT_TRUE(server.wait_disconnected());
}

// A server that acknowledges nothing keeps a leaving client no longer than
// the grace time; leave() reports whether the goodbye was heard.
TEST(Network, LeavingAServerThatNeverAnswersIsBounded) {
  scripted_server server;
  network n;
  connect_to(n, server);
  EXPECT_TRUE(n.send_reliable(0, "ping", 0));
  ASSERT_TRUE(server.wait_for(0, "ping"));
  server.lose_datagrams(1'000'000);
  ASSERT_TRUE(n.send_reliable(0, "close", 0));
  const auto start = clock_type::now();
  EXPECT_FALSE(n.leave(network::leave_grace + 500ms));
  // Far short of ENet's own time-out of a silent peer (about 30 s).
  EXPECT_LT(clock_type::now() - start, network::leave_grace + testsupport::scaled(5s));
  EXPECT_FALSE(n.send_reliable(0, "more", 0));

  scripted_server answering;
  network m;
  connect_to(m, answering);
  ASSERT_TRUE(m.send_reliable(0, "close", 0));
  EXPECT_TRUE(m.leave(testsupport::wait_limit));
  EXPECT_TRUE(answering.wait_for(0, "close", 0ms));
}
