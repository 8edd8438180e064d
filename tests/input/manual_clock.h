#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/timer/timer.h"

// Makes every timer read a clock that only moves when the test says so,
// for as long as the object lives.
class manual_clock {
 public:
  manual_clock() {
    now_ms() = 1'000'000;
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
