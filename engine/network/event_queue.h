#pragma once

#include <cstddef>
#include <vector>

#include "engine/network/network_event.h"

// The received events waiting for request(), oldest first. Not locked: the
// owner guards it. It is bounded by the memory its events take, so a server
// that floods a client whose frame thread is blocked cannot exhaust memory:
// once full, the owner stops taking events from ENet until some are read.
//
// A ring that keeps its slots while events come and go, so a burst costs no
// allocation per event beyond the payloads themselves; slots beyond a
// modest number are given back once the queue runs empty.
class event_queue {
 public:
  static constexpr size_t default_limit = 64u << 20;
  static constexpr size_t kept_slots = 4096;

  explicit event_queue(size_t limit = default_limit) : limit_(limit) {}

  // Always takes the event; full() tells the owner to stop taking more.
  void push(network_event event);
  // The oldest event, or an idle one when there is none.
  network_event pop();
  bool full() const { return bytes_ >= limit_; }
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  // Slots held, used or not.
  size_t capacity() const { return slots_.size(); }
  void clear();

 private:
  static size_t cost(const network_event& event);
  void grow();

  std::vector<network_event> slots_;
  size_t head_ = 0;   // the oldest event's slot
  size_t count_ = 0;  // events held, from head_ on, wrapping at the end
  size_t bytes_ = 0;
  size_t limit_;
};
