#include "tests/support/enet_server.h"

#include <enet/enet.h>
#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <stdexcept>

namespace testsupport {

namespace {

struct enet_library {
  enet_library() {
    if (enet_initialize() != 0) throw std::runtime_error("enet_initialize failed");
  }
};

void ensure_enet() { static enet_library once; }

// The server each host belongs to, for the intercept, which ENet calls
// with the host alone. A server is in it from before its service thread
// starts until after that thread ended.
std::mutex servers_lock;
std::map<ENetHost*, scripted_server*> servers;

scripted_server* server_of(ENetHost* host) {
  std::lock_guard lock(servers_lock);
  auto it = servers.find(host);
  return it == servers.end() ? nullptr : it->second;
}

// Whether a datagram as it came off the wire carries a disconnect command:
// the word a leaving client sends, which a time-out never brings.
bool carries_disconnect(const enet_uint8* data, size_t length, bool checksummed) {
  if (length < sizeof(enet_uint16)) return false;
  enet_uint16 peer_id = 0;
  std::memcpy(&peer_id, data, sizeof peer_id);
  const enet_uint16 flags = ENET_NET_TO_HOST_16(peer_id);
  if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return false;  // neither side compresses
  size_t at = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : sizeof(enet_uint16);
  if (checksummed) at += sizeof(enet_uint32);
  while (at + sizeof(ENetProtocolCommandHeader) <= length) {
    const enet_uint8 command = data[at] & ENET_PROTOCOL_COMMAND_MASK;
    if (command == ENET_PROTOCOL_COMMAND_NONE || command >= ENET_PROTOCOL_COMMAND_COUNT) return false;
    if (command == ENET_PROTOCOL_COMMAND_DISCONNECT) return true;
    const size_t size = enet_protocol_command_size(data[at]);
    // The commands that carry data say how much follows them.
    size_t data_length_at = 0;
    switch (command) {
      case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
        data_length_at = offsetof(ENetProtocolSendReliable, dataLength);
        break;
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
        data_length_at = offsetof(ENetProtocolSendUnreliable, dataLength);
        break;
      case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
        data_length_at = offsetof(ENetProtocolSendUnsequenced, dataLength);
        break;
      case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
        data_length_at = offsetof(ENetProtocolSendFragment, dataLength);
        break;
      default:
        break;
    }
    if (size == 0 || at + size > length) return false;
    if (data_length_at != 0) {
      enet_uint16 data_length = 0;
      std::memcpy(&data_length, data + at + data_length_at, sizeof data_length);
      at += ENET_NET_TO_HOST_16(data_length);
    }
    at += size;
  }
  return false;
}

}  // namespace

scripted_server::scripted_server(size_t max_peers) {
  ensure_enet();
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = 0;  // the system picks a free port
  host_ = enet_host_create(&address, max_peers, channel_count, 0, 0);
  if (!host_) throw std::runtime_error("scripted_server: cannot create ENet host");
  ENetAddress bound{};
  if (enet_socket_get_address(host_->socket, &bound) != 0) {
    enet_host_destroy(host_);
    throw std::runtime_error("scripted_server: cannot read bound port");
  }
  port_ = bound.port;
  {
    std::lock_guard lock(servers_lock);
    servers[host_] = this;
  }
  host_->intercept = intercept;
  thread_ = std::thread([this] { run(); });
}

scripted_server::~scripted_server() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard lock(servers_lock);
    servers.erase(host_);
  }
  enet_host_destroy(host_);
}

void scripted_server::run() {
  // Named so that a benchmark can leave the server's own work out of the
  // client's CPU time.
  pthread_setname_np(pthread_self(), thread_name);
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    flush_outbox();
    ENetEvent event;
    // Short waits so queued sends go out promptly.
    int got = enet_host_service(host_, &event, 1);
    while (got > 0) {
      std::function<void(scripted_server&, const received_packet&)> handler;
      std::optional<received_packet> packet;
      {
        std::lock_guard lock(mutex_);
        switch (event.type) {
          case ENET_EVENT_TYPE_CONNECT:
            ++connections_;
            leaving_.erase(event.peer);  // the slot's previous connection
            peers_.push_back(event.peer);
            // Tests read every unreliable packet either side sends. ENet
            // drops some of them when round trips swing (as they do on a
            // loaded machine); with no deceleration its throttle, on both
            // ends, stays at "send all".
            enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
            break;
          case ENET_EVENT_TYPE_DISCONNECT:
            ++disconnections_;
            if (leaving_.erase(event.peer) != 0) {
              ++leaves_;
              leave_data_.push_back(event.data);
            }
            peers_.erase(std::remove(peers_.begin(), peers_.end(), event.peer), peers_.end());
            break;
          case ENET_EVENT_TYPE_RECEIVE: {
            received_packet p;
            p.channel = event.channelID;
            p.reliable = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
            p.data.assign(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength);
            enet_packet_destroy(event.packet);
            packets_.push_back(p);
            packet = p;
            handler = handler_;
            break;
          }
          default:
            break;
        }
      }
      changed_.notify_all();
      if (packet && handler) handler(*this, *packet);
      flush_outbox();
      got = enet_host_check_events(host_, &event);
    }
    note_delivery();
  }
}

// Read on the service thread, which alone touches the host; waiters see
// the answer through delivered_.
void scripted_server::note_delivery() {
  bool delivered = true;
  for (size_t i = 0; i < host_->peerCount; ++i) {
    const ENetPeer& peer = host_->peers[i];
    if (peer.state != ENET_PEER_STATE_CONNECTED) continue;
    if (!enet_list_empty(&peer.sentReliableCommands) || !enet_list_empty(&peer.outgoingCommands)) delivered = false;
  }
  {
    std::lock_guard lock(mutex_);
    delivered = delivered && outbox_.empty();
    if (delivered == delivered_) return;
    delivered_ = delivered;
  }
  changed_.notify_all();
}

void scripted_server::flush_outbox() {
  std::deque<outgoing> out;
  bool drop_now = false;
  bool disconnect_now = false;
  std::vector<ENetPeer*> peers;
  {
    std::lock_guard lock(mutex_);
    out.swap(outbox_);
    drop_now = drop_requested_;
    drop_requested_ = false;
    disconnect_now = disconnect_requested_;
    disconnect_requested_ = false;
    peers = peers_;
  }
  for (auto& o : out) {
    for (ENetPeer* peer : peers) {
      ENetPacket* packet = enet_packet_create(o.data.data(), o.data.size(),
                                              o.reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
      if (enet_peer_send(peer, static_cast<enet_uint8>(o.channel), packet) != 0) enet_packet_destroy(packet);
    }
  }
  if (!out.empty()) enet_host_flush(host_);
  if (drop_now || disconnect_now) {
    for (ENetPeer* peer : peers) drop_now ? enet_peer_reset(peer) : enet_peer_disconnect_now(peer, 0);
    std::lock_guard lock(mutex_);
    disconnections_ += static_cast<int>(peers.size());
    peers_.clear();
    leaving_.clear();
    changed_.notify_all();
  }
}

int scripted_server::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

int scripted_server::disconnections() const {
  std::lock_guard lock(mutex_);
  return disconnections_;
}

std::vector<uint32_t> scripted_server::leave_data() const {
  std::lock_guard lock(mutex_);
  return leave_data_;
}

int scripted_server::leaves() const {
  std::lock_guard lock(mutex_);
  return leaves_;
}

bool scripted_server::wait_connected(milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return !peers_.empty(); });
}

bool scripted_server::wait_disconnected(milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return disconnections_ > 0 && peers_.empty(); });
}

std::vector<received_packet> scripted_server::packets() const {
  std::lock_guard lock(mutex_);
  return packets_;
}

void scripted_server::clear_packets() {
  std::lock_guard lock(mutex_);
  packets_.clear();
}

std::optional<received_packet> scripted_server::wait_packet(
    const std::function<bool(const received_packet&)>& match, milliseconds limit) {
  std::unique_lock lock(mutex_);
  std::optional<received_packet> found;
  changed_.wait_for(lock, limit, [&] {
    for (const auto& p : packets_)
      if (match(p)) {
        found = p;
        return true;
      }
    return false;
  });
  return found;
}

std::optional<received_packet> scripted_server::wait_for(int channel, std::string_view text,
                                                         milliseconds limit) {
  return wait_packet([&](const received_packet& p) { return p.channel == channel && p.data == text; }, limit);
}

std::optional<received_packet> scripted_server::wait_for_prefix(int channel, std::string_view prefix,
                                                                milliseconds limit) {
  return wait_packet(
      [&](const received_packet& p) { return p.channel == channel && p.data.starts_with(prefix); }, limit);
}

bool scripted_server::wait_delivered(milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return delivered_; });
}

bool scripted_server::wait_count(size_t count, milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return packets_.size() >= count; });
}

void scripted_server::send(int channel, std::string_view data, bool reliable) {
  std::lock_guard lock(mutex_);
  outbox_.push_back({channel, std::string(data), reliable});
  // Until a service pass after this one finds it sent and acknowledged.
  delivered_ = false;
}

void scripted_server::drop() {
  std::lock_guard lock(mutex_);
  drop_requested_ = true;
}

void scripted_server::disconnect() {
  std::lock_guard lock(mutex_);
  disconnect_requested_ = true;
}

void scripted_server::on_receive(std::function<void(scripted_server&, const received_packet&)> handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

}  // namespace testsupport

namespace testsupport {

void scripted_server::lose_datagrams(int count) {
  std::lock_guard lock(mutex_);
  losses_ = count;
}

// Runs on the service thread for every datagram that reaches the host,
// before ENet reads it.
int scripted_server::intercept(ENetHost* host, ENetEvent*) {
  scripted_server* server = server_of(host);
  if (!server) return 0;
  std::lock_guard lock(server->mutex_);
  if (server->losses_ > 0) {
    --server->losses_;
    return 1;  // taken: ENet never sees the datagram
  }
  if (carries_disconnect(host->receivedData, host->receivedDataLength, host->checksum != nullptr)) {
    enet_uint16 peer_id = 0;
    std::memcpy(&peer_id, host->receivedData, sizeof peer_id);
    peer_id = ENET_NET_TO_HOST_16(peer_id) & ENET_PROTOCOL_MAXIMUM_PEER_ID;
    // Counted only where ENet reports it as a disconnect: it ignores a
    // repeat, and a connection that was never up ends without a report.
    if (peer_id < host->peerCount) {
      ENetPeer& peer = host->peers[peer_id];
      if (peer.state == ENET_PEER_STATE_CONNECTED || peer.state == ENET_PEER_STATE_DISCONNECT_LATER ||
          peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED) {
        server->leaving_.insert(&peer);
      }
    }
  }
  return 0;
}

}  // namespace testsupport
