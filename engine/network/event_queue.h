#pragma once

#include <cstddef>
#include <deque>

#include "engine/network/network_event.h"

// The received events waiting for request(), oldest first. Not locked: the
// owner guards it. It is bounded by the memory its events take, so a server
// that floods a client whose frame thread is blocked cannot exhaust memory:
// once full, the owner stops taking events from ENet until some are read.
class event_queue {
 public:
  static constexpr size_t default_limit = 64u << 20;

  explicit event_queue(size_t limit = default_limit) : limit_(limit) {}

  // Always takes the event; full() tells the owner to stop taking more.
  void push(network_event event);
  // The oldest event, or an idle one when there is none.
  network_event pop();
  bool full() const { return bytes_ >= limit_; }
  bool empty() const { return events_.empty(); }
  size_t size() const { return events_.size(); }
  void clear();

 private:
  static size_t cost(const network_event& event);

  std::deque<network_event> events_;
  size_t bytes_ = 0;
  size_t limit_;
};
