#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/timer/timer.h"

// Makes every timer read a clock that only moves when the test says so,
// for as long as the object lives. It starts where the real clock stands
// when it is installed: a timer made before reads its real age, never an
// age that depends on how long ago the machine booted.
class manual_clock {
 public:
  manual_clock() {
    now_ms() = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
    timer::set_clock(&read);
  }
  ~manual_clock() { timer::set_clock(nullptr); }
  manual_clock(const manual_clock&) = delete;
  manual_clock& operator=(const manual_clock&) = delete;

  void advance(std::int64_t ms) { now_ms() += ms; }

 private:
  static std::atomic<std::int64_t>& now_ms() {
    static std::atomic<std::int64_t> ms{0};
    return ms;
  }
  static std::chrono::steady_clock::time_point read() {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(now_ms().load()));
  }
};

// For a fixture whose base class builds the game's state: named as a base
// before that one, the clock is installed first, so every timer of g and gm
// is made on it and reads 0 until the test moves the clock, however long
// the program has run and the machine has been up.
struct manual_clock_first {
  manual_clock clock_;
};
