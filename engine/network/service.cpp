// Receiving: the service thread that keeps the connection serviced, and
// request(), which hands its events out one at a time.
#include <enet/enet.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdint>
#include <utility>

#include "engine/network/network.h"
#include "engine/util/utf8.h"

namespace {

// Longest wait between two service passes while ENet has something timed
// in hand (unacknowledged or queued packets, a connection being made or
// closed): its resends are timed by these passes, so they may come this
// much late. Incoming data wakes the thread at once and sends go out from
// the sender.
constexpr int service_interval_ms = 20;
// With nothing in hand the next timed work is the keep-alive ping, which
// ENet sends once the server has been silent for the ping interval: the
// thread sleeps until then, at most this long.
constexpr int quiet_interval_ms = 100;

// Events taken per hold of the lock, so a flood never keeps senders waiting.
constexpr int events_per_pass = 256;

// ENet reads every datagram waiting on the socket (up to 256) before it
// hands out the first event they carry, so a burst already in the socket
// would reach the frame only once wholly read: the frame would wait while
// this thread reads. Every this many datagrams, what has been read so far
// is queued for the frame.
constexpr int datagrams_per_hand_over = 2;

// The client whose service pass runs on this thread, while it runs, and
// the datagrams that pass has read.
thread_local network* servicing = nullptr;
thread_local int datagrams_read = 0;

bool text_channel(int channel) { return (channel >= 0 && channel <= 4) || channel == 20; }

}  // namespace

bool network::pending() { return queued_.load(std::memory_order_acquire); }

void network::on_arrival(void (*notify)()) { arrival_ = notify; }

network_event network::request() {
  // Most frames find nothing, and need not take the lock to see it.
  if (!queued_.load(std::memory_order_acquire)) return {};
  std::lock_guard lock(queue_mutex_);
  network_event event = queue_.pop();
  queued_.store(!queue_.empty(), std::memory_order_release);
  return event;
}

// The caller holds mutex_ or queue_mutex_, or is the one thread that sets
// wake_fd_ up and tears it down.
void network::wake() {
  if (wake_fd_ < 0) return;
  uint64_t one = 1;
  // Fails only when the counter is about to overflow: a wake-up is pending.
  [[maybe_unused]] auto written = write(wake_fd_, &one, sizeof one);
}

void network::serve(int socket, int wake) {
  // A name of its own in profilers and the system's thread lists.
  pthread_setname_np(pthread_self(), "network");
  for (;;) {
    pass result;
    int wait_ms;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      result = pump();
      watch_silence();
      wait_ms = quiet_wait_ms();
    }
    if (result == pass::arrived) {
      if (auto notify = arrival_.load()) notify();
      continue;
    }
    if (result == pass::more) continue;
    // The socket is watched whatever the queue holds: a server that hears
    // no acknowledgements drops the client, so reading never waits for the
    // frame.
    pollfd fds[2] = {{wake, POLLIN, 0}, {socket, POLLIN, 0}};
    poll(fds, result == pass::drained ? 2 : 1, wait_ms);
    if (fds[0].revents & POLLIN) {
      uint64_t count;
      [[maybe_unused]] auto got = read(wake, &count, sizeof count);
    }
  }
}

int network::quiet_wait_ms() const {
  const ENetPeer* p = server_;
  if (!p || p->state != ENET_PEER_STATE_CONNECTED || !enet_list_empty(&p->sentReliableCommands) ||
      !enet_list_empty(&p->sentUnreliableCommands) || !enet_list_empty(&p->outgoingCommands) ||
      !enet_list_empty(&p->acknowledgements) || p->pingInterval == 0)
    return service_interval_ms;
  // ENet times wrap around; the difference of two is taken as ENet does.
  const enet_uint32 now = enet_time_get();
  const enet_uint32 silent = now - p->lastReceiveTime < 86400000 ? now - p->lastReceiveTime : 0;
  const enet_uint32 until_ping = silent >= p->pingInterval ? 0 : p->pingInterval - silent;
  return static_cast<int>(std::clamp<enet_uint32>(until_ping + 1, 1, quiet_interval_ms));
}

// One service pass; the caller holds mutex_.
network::pass network::pump() {
  if (!host_) return pass::no_host;
  servicing = this;
  datagrams_read = 0;
  struct pass_over {
    ~pass_over() { servicing = nullptr; }
  } pass_over;
  if (server_ && server_->state == ENET_PEER_STATE_DISCONNECT_LATER && std::chrono::steady_clock::now() >= leave_by_) {
    // The server never acknowledged what was left: leave without it.
    enet_peer_disconnect(server_, 0);
    enet_host_flush(host_);
  }
  ENetEvent event;
  for (int i = 0; i < events_per_pass; ++i) {
    // A socket error fails this pass only; the next one tries again.
    if (enet_host_service(host_, &event, 0) <= 0) return pass::drained;
    // The frame may be asleep: it is woken now, not after the whole pass.
    if (take(event) == queued::first) return pass::arrived;
  }
  return pass::more;
}

// Runs between two datagrams of a service pass, which holds mutex_. Only
// messages of the established connection are taken here (ENet's dispatch
// changes no peer's state for them), so nothing under ENet's receive loop
// changes but the queues it fills.
void network::between_datagrams(ENetHost* host) {
  network* self = servicing;
  if (!self || host != self->host_) return;
  self->last_heard_ = std::chrono::steady_clock::now();
  if (++datagrams_read % datagrams_per_hand_over != 0) return;
  if (!self->server_ || self->server_->state != ENET_PEER_STATE_CONNECTED) return;
  ENetEvent event;
  while (enet_host_check_events(host, &event) > 0) {
    if (self->take(event) == queued::first) {
      if (auto notify = self->arrival_.load()) notify();
    }
  }
}

// Turns one ENet event into a queued network_event; the caller holds mutex_.
network::queued network::take(ENetEvent& event) {
  if (!server_ || event.peer != server_) {
    // Not the server connection: nothing of it reaches the game.
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    if (event.type == ENET_EVENT_TYPE_CONNECT) enet_peer_disconnect_now(event.peer, 0);
    return queued::nothing;
  }
  network_event out;
  out.peer_id = connection_;
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      came_up_ = true;
      out.type = event_connect;
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      if (!(event.packet->flags & ENET_PACKET_FLAG_RELIABLE) && shed_unreliable()) {
        enet_packet_destroy(event.packet);
        return queued::nothing;
      }
      out.type = event_receive;
      out.channel = event.channelID;
      if (event.packet->dataLength > 0)
        out.message.assign(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength);
      enet_packet_destroy(event.packet);
      if (text_channel(out.channel)) out.message = valid_utf8(std::move(out.message));
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      server_ = nullptr;
      // A connection that never came up ends without an event: to the caller
      // it is simply a connect that never completed.
      if (!came_up_) return queued::nothing;
      out.type = event_disconnect;
      break;
    default:
      return queued::nothing;
  }
  return queue(std::move(out));
}

network::queued network::queue(network_event event) {
  std::lock_guard lock(queue_mutex_);
  const bool first = queue_.empty();
  queue_.push(std::move(event));
  queued_.store(true, std::memory_order_release);
  return first ? queued::first : queued::more;
}

// Past the queue's bound the frame is behind: what the server sent without
// a promise of delivery (voices, positions, soon stale anyway) is let go, so
// the backlog grows only by what must arrive. Said once per such spell.
bool network::shed_unreliable() {
  {
    std::lock_guard lock(queue_mutex_);
    if (!queue_.full()) {
      if (shed_ > 0)
        std::fprintf(stderr, "network: the game fell behind the server; %zu unreliable packets were let go\n", shed_);
      shed_ = 0;
      return false;
    }
  }
  ++shed_;
  return true;
}

// A server from which not a datagram came for silent_limit is gone, on any
// link: a slow one that still answers sends its acknowledgements and pings
// well within it. ENet's own time-out waits for resends that back off, far
// longer on a slow link. The caller holds mutex_.
void network::watch_silence() {
  if (!server_ || !came_up_) return;
  if (std::chrono::steady_clock::now() - last_heard_ < silent_limit) return;
  enet_peer_disconnect_now(server_, 0);
  server_ = nullptr;
  network_event lost;
  lost.type = event_disconnect;
  lost.peer_id = connection_;
  if (queue(std::move(lost)) == queued::first) {
    if (auto notify = arrival_.load()) notify();
  }
}
