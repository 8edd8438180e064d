#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/wait_limit.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace testsupport {

using std::chrono::milliseconds;

// One packet the scripted server received.
struct received_packet {
  int channel = 0;
  bool reliable = false;
  std::string data;  // text or bytes, as sent
};

// A scripted game server on 127.0.0.1 at a free port, built directly on
// libenet. A service thread keeps the host serviced; it records every packet
// it receives and sends what the test queues. Scripted replies can be set
// with on_receive; they run on the service thread.
class scripted_server {
 public:
  static constexpr int channel_count = 21;
  // The name of the service thread, as the system shows it.
  static constexpr const char* thread_name = "scripted-server";

  explicit scripted_server(size_t max_peers = 4);
  ~scripted_server();
  scripted_server(const scripted_server&) = delete;
  scripted_server& operator=(const scripted_server&) = delete;

  uint16_t port() const { return port_; }

  // Connections seen so far (connects, and disconnects of those peers).
  int connections() const;
  int disconnections() const;
  // Of those disconnects, the ones a client asked for: the server heard its
  // disconnect, where the others are time-outs, drops and the server's own.
  int leaves() const;
  // The data each of those asked-for disconnects carried, in order.
  std::vector<uint32_t> leave_data() const;
  bool wait_connected(milliseconds limit = wait_limit);
  bool wait_disconnected(milliseconds limit = wait_limit);

  std::vector<received_packet> packets() const;
  void clear_packets();

  // Waits until a packet matching `match` has been received (also one
  // received before the call) and returns the first such packet.
  std::optional<received_packet> wait_packet(const std::function<bool(const received_packet&)>& match,
                                             milliseconds limit = wait_limit);
  // A packet on `channel` whose data is exactly `text`.
  std::optional<received_packet> wait_for(int channel, std::string_view text,
                                          milliseconds limit = wait_limit);
  // A packet on `channel` whose data starts with `prefix`.
  std::optional<received_packet> wait_for_prefix(int channel, std::string_view prefix,
                                                 milliseconds limit = wait_limit);
  // Waits until at least `count` packets have been received.
  bool wait_count(size_t count, milliseconds limit = wait_limit);

  // Queues a packet to every connected client; sent by the service thread.
  void send(int channel, std::string_view data, bool reliable = true);
  // Waits until everything queued with send() so far has gone out and every
  // reliable packet of it has been acknowledged by the clients (their ENet
  // host has it).
  bool wait_delivered(milliseconds limit = wait_limit);
  // The next `count` datagrams that reach the server are lost, as on a bad
  // line (ENet resends what was reliable).
  void lose_datagrams(int count);
  // Drops every connection at once, as a crashed server would.
  void drop();
  // Ends every connection with a word to each client, as a server that
  // shuts down or goes away does; the clients learn of it at once.
  void disconnect();

  // Called on the service thread for every received packet; it may call
  // send() and drop().
  void on_receive(std::function<void(scripted_server&, const received_packet&)> handler);

 private:
  struct outgoing {
    int channel;
    std::string data;
    bool reliable;
  };
  void run();
  void flush_outbox();
  void note_delivery();
  static int intercept(_ENetHost* host, _ENetEvent* event);

  _ENetHost* host_ = nullptr;
  uint16_t port_ = 0;
  std::thread thread_;
  bool stop_ = false;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<received_packet> packets_;
  std::deque<outgoing> outbox_;
  bool drop_requested_ = false;
  bool disconnect_requested_ = false;
  // Whether, after the latest service pass, nothing queued or sent was
  // still waiting to be sent or acknowledged.
  bool delivered_ = true;
  int connections_ = 0;
  int disconnections_ = 0;
  int leaves_ = 0;
  std::vector<uint32_t> leave_data_;
  // Peers whose disconnect reached the server and was not yet reported.
  std::set<_ENetPeer*> leaving_;
  // Datagrams still to be lost (see lose_datagrams).
  int losses_ = 0;
  std::vector<_ENetPeer*> peers_;
  std::function<void(scripted_server&, const received_packet&)> handler_;
};

}  // namespace testsupport
