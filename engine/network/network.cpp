// The client's life cycle and its sends. Receiving lives in service.cpp.
#include "engine/network/network.h"

#include <enet/enet.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace {

constexpr int channels_in_use = 21;
// Unanswered resends before the time-out may end a connection early (ENet's
// own default).
constexpr enet_uint32 timeout_limit = 32;

// enet_initialize once per process, whichever thread gets there first.
// Never undone: hosts may be torn down by destructors at process exit.
bool enet_ready() {
  static const bool ready = [] {
    if (enet_initialize() == 0) return true;
    std::fprintf(stderr, "network: enet_initialize failed\n");
    return false;
  }();
  return ready;
}

// Datagrams reach the client's ENet protocol only from the server it
// connects to. ENet itself already ignores other addresses on an existing
// connection, but it would accept a connection request into a free peer slot;
// with this filter the client host never takes an inbound connection.
int ENET_CALLBACK from_server_only(ENetHost* host, ENetEvent*) {
  const ENetPeer& slot = host->peers[0];
  bool expected = slot.state != ENET_PEER_STATE_DISCONNECTED && host->receivedAddress.host == slot.address.host &&
                  host->receivedAddress.port == slot.address.port;
  if (expected) network::between_datagrams(host);
  return expected ? 0 : 1;
}

}  // namespace

network::~network() { destroy(); }

bool network::setup_client(int channels, int ping_interval) {
  std::lock_guard life(life_);
  teardown();
  if (!enet_ready()) return false;

  size_t channel_count = std::clamp(channels, channels_in_use, int(ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT));
  ENetHost* host = enet_host_create(nullptr, 1, channel_count, 0, 0);
  if (!host) {
    std::fprintf(stderr, "network: cannot create the client host\n");
    return false;
  }
  host->intercept = from_server_only;
  int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    std::perror("network: eventfd");
    enet_host_destroy(host);
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    std::lock_guard queue_lock(queue_mutex_);
    host_ = host;
    wake_fd_ = wake;
    channels_ = static_cast<int>(host->channelLimit);
    ping_interval_ = ping_interval > 0 ? ping_interval : 0;
    stopping_ = false;
  }
  try {
    service_ = std::thread([this, socket = static_cast<int>(host->socket), wake] { serve(socket, wake); });
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "network: cannot start the service thread: %s\n", error.what());
    teardown();
    return false;
  }
  return true;
}

int network::connect(const std::string& address, int port) {
  if (port < 1 || port > 65535) return 0;
  // Resolving a name may block; it touches no host, so it runs before the
  // lock and never holds up the senders or the service thread.
  ENetAddress target{};
  if (enet_address_set_host(&target, address.c_str()) != 0) return 0;
  target.port = static_cast<enet_uint16>(port);

  std::lock_guard lock(mutex_);
  if (!host_ || server_) return 0;
  ENetPeer* server = enet_host_connect(host_, &target, static_cast<size_t>(channels_), 0);
  if (!server) return 0;
  if (ping_interval_ > 0) enet_peer_ping_interval(server, static_cast<enet_uint32>(ping_interval_));
  // ENet's own time-out grows with the round trip (over half a minute at
  // 200 ms): a server that vanished is given up within lost_after instead.
  enet_peer_timeout(server, timeout_limit, static_cast<enet_uint32>(lost_soonest.count()),
                    static_cast<enet_uint32>(lost_after.count()));
  enet_host_flush(host_);
  server_ = server;
  came_up_ = false;
  last_heard_ = std::chrono::steady_clock::now();
  connection_ = ++last_connection_;
  peer = connection_;
  return connection_;
}

bool network::send_reliable(int peer, std::string_view data, int channel) { return send(peer, data, channel, true); }

bool network::send_unreliable(int peer, std::string_view data, int channel) {
  return send(peer, data, channel, false);
}

bool network::send(int to, std::string_view data, int channel, bool reliable) {
  if (to != 0 || channel < 0 || channel >= ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT) return false;
  std::lock_guard lock(mutex_);
  if (!server_ || server_->state != ENET_PEER_STATE_CONNECTED) return false;
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (!packet) return false;
  if (enet_peer_send(server_, static_cast<enet_uint8>(channel), packet) != 0) {
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    return false;
  }
  // Out now rather than at the next service pass: a key press reaches the
  // wire in the frame it was made.
  enet_host_flush(host_);
  return true;
}

void network::disconnect_peer(int which) {
  std::lock_guard lock(mutex_);
  if (!server_ || which != connection_) return;
  // Acknowledgements still waiting for the next service pass go out first:
  // ENet discards them when the disconnect is queued, and a server whose
  // handshake was never acknowledged drops the connection without a word,
  // so it would never hear the goodbye.
  enet_host_flush(host_);
  if (server_->state == ENET_PEER_STATE_CONNECTED) {
    // Reliable packets not yet acknowledged (the "close" of a leaving
    // player) are still delivered: ENet disconnects once they are, or the
    // service thread gives up on them after leave_grace.
    enet_peer_disconnect_later(server_, 0);
    leave_by_ = std::chrono::steady_clock::now() + leave_grace;
  } else if (server_->state != ENET_PEER_STATE_DISCONNECT_LATER) {
    enet_peer_disconnect(server_, 0);
  }
  enet_host_flush(host_);
  // A connection that was still being made is dropped on the spot, without
  // an event; a live one reports event_disconnect once the server agrees.
  if (server_->state == ENET_PEER_STATE_DISCONNECTED) server_ = nullptr;
}

bool network::leave(std::chrono::milliseconds limit) {
  disconnect_peer(peer);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (!server_) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void network::destroy() {
  std::lock_guard life(life_);
  teardown();
}

// The caller holds life_. The service thread is stopped before the host goes,
// so it never polls a closed socket.
void network::teardown() {
  if (service_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
    service_.join();
  }
  std::lock_guard lock(mutex_);
  std::lock_guard queue_lock(queue_mutex_);
  if (host_) {
    // The server hears at once that this client is gone.
    if (server_) enet_peer_disconnect_now(server_, 0);
    enet_host_destroy(host_);
  }
  if (wake_fd_ >= 0) close(wake_fd_);
  host_ = nullptr;
  server_ = nullptr;
  wake_fd_ = -1;
  stopping_ = false;
  queue_.clear();
  queued_ = false;
}
