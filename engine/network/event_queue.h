#pragma once

#include <cstddef>
#include <vector>

#include "engine/network/network_event.h"

// The received events waiting for request(), oldest first. Not locked: the
// owner guards it. Its bound is on the memory its events take: past it the
// reader has fallen behind, and the owner takes in only what must arrive
// (it never stops reading: a server that hears nothing back drops the
// client). The frame, which drains it, is what keeps it within the bound.
//
// A ring that keeps its slots while events come and go, so a burst costs no
// allocation per event beyond the payloads themselves; slots beyond a
// modest number are given back once the queue runs empty.
class event_queue {
 public:
  static constexpr size_t default_limit = 64u << 20;
  static constexpr size_t kept_slots = 4096;

  explicit event_queue(size_t limit = default_limit) : limit_(limit) {}

  // Always takes the event; full() tells the owner it is past the bound.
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
