#pragma once

#include <cstdint>

#include "engine/timer/timer.h"

// Key repeat for one key: pressing() is true in the frame the key goes
// down, again once it has been held for `first_delay` ms, then every
// `repeat` ms while it stays held. Asked several times in one frame it gives
// the same answer each time, so the repeat rate does not depend on how often
// a frame asks.
class key_hold {
 public:
  key_hold(int key, int first_delay = 200, int repeat = 80);

  bool pressing();
  int key() const { return key_; }
  // Whether the key was down when last asked.
  bool holding() const { return holding_; }

 private:
  int key_;
  int first_delay_;
  int repeat_;
  bool holding_ = false;
  std::int64_t next_due_ = 0;  // ms of holding at which the next repeat fires
  timer held_;
  std::uint64_t asked_in_pump_ = 0;
  bool answer_ = false;
};

// The same without an object: one schedule per key and timing pair.
// Without timing values it repeats after 500 ms, then every 60 ms, close
// to a desktop keyboard's own repeat.
bool key_holding(int key, int first_delay = 500, int repeat = 60);
