#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// A stopwatch in milliseconds on a monotonic clock. It starts counting when
// it is built. Safe to read from one thread while another restarts it.
class timer {
 public:
  using clock_source = std::chrono::steady_clock::time_point (*)();

  timer();
  timer(const timer& other);
  timer& operator=(const timer& other);

  // Milliseconds since construction or the last restart().
  std::int64_t elapsed() const;
  void restart();
  // Makes elapsed() read `ms` now; it goes on counting from there.
  void force(std::int64_t ms);

  // Replaces the clock that every timer reads (tests drive time with it);
  // nullptr returns to std::chrono::steady_clock.
  static void set_clock(clock_source source);
  static std::chrono::steady_clock::time_point now();

 private:
  std::atomic<std::int64_t> start_ns_;
};
