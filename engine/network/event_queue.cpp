#include "engine/network/event_queue.h"

#include <utility>

// An event's share of the bound: its payload plus the bookkeeping around it,
// so a flood of empty packets is bounded too.
size_t event_queue::cost(const network_event& event) { return event.message.size() + sizeof(network_event); }

void event_queue::push(network_event event) {
  bytes_ += cost(event);
  events_.push_back(std::move(event));
}

network_event event_queue::pop() {
  if (events_.empty()) return {};
  network_event event = std::move(events_.front());
  events_.pop_front();
  bytes_ -= cost(event);
  return event;
}

void event_queue::clear() {
  events_.clear();
  bytes_ = 0;
}
