#include "engine/input/key_hold.h"

#include <map>
#include <tuple>

#include "engine/input/events.h"

key_hold::key_hold(int key, int first_delay, int repeat)
    : key_(key), first_delay_(first_delay < 0 ? 0 : first_delay), repeat_(repeat < 1 ? 1 : repeat) {}

bool key_hold::pressing() {
  const std::uint64_t pump = pump_count();
  if (pump == asked_in_pump_) return answer_;
  asked_in_pump_ = pump;

  const bool went_down = key_pressed(key_);
  if (!went_down && !key_down(key_)) {
    holding_ = false;
    return answer_ = false;
  }
  // A press in this frame starts the schedule; so does a key found held in a
  // frame that did not ask (its press fell in a frame that ended early).
  if (went_down || !holding_) {
    holding_ = true;
    held_.restart();
    next_due_ = first_delay_;
    return answer_ = true;
  }
  const std::int64_t held_for = held_.elapsed();
  if (held_for < next_due_) return answer_ = false;
  next_due_ += repeat_;
  // After a long frame, go on from now rather than firing the missed
  // repeats in a burst.
  if (next_due_ <= held_for) next_due_ = held_for + repeat_;
  return answer_ = true;
}

bool key_holding(int key, int first_delay, int repeat) {
  static std::map<std::tuple<int, int, int>, key_hold> schedules;
  // Schedules whose key was down when last asked. While there are none, a
  // key neither pressed nor down answers no without its schedule, which
  // would say the same: an idle frame asks for a dozen keys.
  static int holding = 0;
  if (holding == 0 && !key_pressed(key) && !key_down(key)) return false;
  key_hold& schedule = schedules.try_emplace({key, first_delay, repeat}, key, first_delay, repeat).first->second;
  const bool was_holding = schedule.holding();
  const bool answer = schedule.pressing();
  holding += static_cast<int>(schedule.holding()) - static_cast<int>(was_holding);
  return answer;
}
