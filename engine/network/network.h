#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "engine/network/event_queue.h"
#include "engine/network/network_event.h"

struct _ENetEvent;
struct _ENetHost;
struct _ENetPeer;

// Event types that request() reports. An idle poll has type 0, which is none
// of them.
inline constexpr int event_connect = 1;
inline constexpr int event_disconnect = 2;
inline constexpr int event_receive = 3;

// The game's client of its one server, over ENet.
//
// Thread safety: every operation may be called from any thread at any time;
// one mutex inside serialises all use of ENet. The frame thread polls with
// request() while voice-capture and chat threads send. The received events
// have a lock of their own, held only to queue or take one event, so
// request() and pending() never wait for a service pass (its socket calls).
//
// A service thread, started by setup_client, keeps the connection serviced
// (acknowledgements, pings, resends) while nobody calls request(), for
// instance while the frame thread sits in a blocking prompt. Everything it
// receives waits, in order, for request(). The thread reads from the
// server whatever that backlog holds, so a frame that falls behind never
// costs the connection; past the backlog's bound (see event_queue.h) the
// packets the server sent unreliably are let go, every reliable one is
// kept.
class network {
 public:
  network() = default;
  ~network();
  network(const network&) = delete;
  network& operator=(const network&) = delete;

  // Makes a fresh client host, tearing down any previous one (connection,
  // service thread and undelivered events) first.
  //   channels:      channels per connection; raised to the 21 the game uses
  //                  (0 to 20) and capped at ENet's 255.
  //   ping_interval: milliseconds between keep-alive pings on an otherwise
  //                  quiet connection (ENet's own default, 500, when not > 0);
  //                  frequent pings keep the round-trip estimate, and so the
  //                  resend timing, fresh.
  // The host has one peer slot, for the server: nobody can connect to it.
  // Returns false when no host could be made.
  bool setup_client(int channels, int ping_interval);

  // Starts connecting to the server and returns at once; success arrives
  // later as an event_connect from request(). Returns the new connection's
  // id (also stored in `peer` and carried as peer_id by its events), or 0
  // when no attempt was started (no client, a connection already up or
  // pending, an unknown address, a bad port). An attempt that never
  // completes produces no event at all.
  int connect(const std::string& address, int port);

  // Returns one event per call and never waits: the oldest undelivered one,
  // or an idle event (type 0, channel 0, peer_id 0, empty message).
  // Messages are text on channels 0-4 and 20 (always valid UTF-8: invalid
  // bytes arrive as U+FFFD) and bytes, untouched, on every other channel.
  network_event request();

  // True while received events wait for request().
  bool pending();

  // Called on the service thread whenever an event is queued while none
  // was waiting (the frame's wake-up); it must be quick and thread-safe.
  void on_arrival(void (*notify)());

  // One packet to the server on `channel`; `peer` is always 0, the server.
  // Sent to the wire at once. Returns false, and sends nothing, while no
  // connection is up or when peer or channel is invalid.
  bool send_reliable(int peer, std::string_view data, int channel);
  bool send_unreliable(int peer, std::string_view data, int channel);

  // Closes the connection `peer` (the value of the field below) gracefully:
  // packets already sent arrive first (reliable ones still unacknowledged
  // are resent for up to leave_grace), then an event_disconnect follows.
  // Sends fail from the call on. Does nothing for a connection that is
  // already gone or never was.
  void disconnect_peer(int peer);
  static constexpr std::chrono::milliseconds leave_grace{1000};

  // disconnect_peer(peer), then waits up to `limit` until the server has
  // agreed (or the connection is gone). For leaving the program: true when
  // the server heard the whole goodbye in time.
  bool leave(std::chrono::milliseconds limit);

  // Releases the client: drops the connection at once, stops the service
  // thread and discards undelivered events. A later setup_client and
  // connect make the object usable again.
  void destroy();

  // Called by the service thread's datagram filter before ENet takes in
  // each datagram from the server (see service.cpp).
  static void between_datagrams(_ENetHost* host);

  // A connection whose server stops answering ends (an event_disconnect)
  // once nothing came from it for silent_limit, on any link; on a fast link
  // as early as lost_soonest, when ENet's resends ran out. The frame then
  // has the rest of lost_after to tell the player.
  static constexpr std::chrono::milliseconds lost_soonest{5000};
  static constexpr std::chrono::milliseconds silent_limit{9000};
  static constexpr std::chrono::milliseconds lost_after{10000};

  // The current (or last) server connection's id; 0 before the first one.
  std::atomic<int> peer{0};

 private:
  bool send(int peer, std::string_view data, int channel, bool reliable);
  void teardown();
  void serve(int socket, int wake);
  void wake();
  // What a service pass left behind: nothing, events ENet still holds, an
  // event queued into an empty queue (the frame is to be woken; ENet may
  // hold more), or no host to service.
  enum class pass { drained, more, arrived, no_host };
  pass pump();
  // How long the service thread may sleep when nothing arrives; the caller
  // holds mutex_.
  int quiet_wait_ms() const;
  // What queueing one event did.
  enum class queued { nothing, first, more };
  queued take(_ENetEvent& event);
  queued queue(network_event event);
  bool shed_unreliable();
  void watch_silence();

  std::atomic<void (*)()> arrival_{nullptr};
  std::mutex life_;  // setup_client and destroy, one at a time
  std::thread service_;

  // Everything below is guarded by mutex_.
  std::mutex mutex_;
  _ENetHost* host_ = nullptr;
  _ENetPeer* server_ = nullptr;  // the connection's ENet peer while it exists
  bool came_up_ = false;         // the current connection reached event_connect
  // When the latest datagram of the server arrived (or the connection was
  // started).
  std::chrono::steady_clock::time_point last_heard_{};
  size_t shed_ = 0;  // unreliable packets let go in this spell behind
  int connection_ = 0;           // id of the current connection
  int last_connection_ = 0;
  int channels_ = 21;
  int ping_interval_ = 0;
  bool stopping_ = false;
  // While a disconnect waits for reliable packets: when to stop waiting.
  std::chrono::steady_clock::time_point leave_by_{};

  // Taken after mutex_ when both are held.
  std::mutex queue_mutex_;
  event_queue queue_;  // guarded by queue_mutex_
  // Whether queue_ holds events, set with every change of it: pending()
  // reads it without the lock.
  std::atomic<bool> queued_{false};
  // Changed under both mutexes (setup and teardown only), so either one
  // is enough to read it.
  int wake_fd_ = -1;
};
