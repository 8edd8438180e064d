#include "engine/network/event_queue.h"

#include <utility>

namespace {

constexpr size_t first_slots = 64;

}  // namespace

// An event's share of the bound: its payload plus the bookkeeping around it,
// so a flood of empty packets is bounded too.
size_t event_queue::cost(const network_event& event) { return event.message.size() + sizeof(network_event); }

// Doubles the ring, the held events moved to its start in their order.
void event_queue::grow() {
  std::vector<network_event> bigger(slots_.empty() ? first_slots : 2 * slots_.size());
  for (size_t i = 0; i < count_; ++i) bigger[i] = std::move(slots_[(head_ + i) % slots_.size()]);
  slots_ = std::move(bigger);
  head_ = 0;
}

void event_queue::push(network_event event) {
  if (count_ == slots_.size()) grow();
  bytes_ += cost(event);
  slots_[(head_ + count_) % slots_.size()] = std::move(event);
  ++count_;
}

network_event event_queue::pop() {
  if (count_ == 0) return {};
  network_event event = std::move(slots_[head_]);
  head_ = (head_ + 1) % slots_.size();
  --count_;
  bytes_ -= cost(event);
  if (count_ == 0) {
    head_ = 0;
    if (slots_.size() > kept_slots) slots_ = std::vector<network_event>();
  }
  return event;
}

void event_queue::clear() {
  slots_ = std::vector<network_event>();
  head_ = 0;
  count_ = 0;
  bytes_ = 0;
}
