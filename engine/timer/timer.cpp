/*
 * Each stopwatch stores one number, the clock reading in nanoseconds at which it would have shown
 * zero, so elapsed() is a subtraction that changes nothing. Restarting, copying and forcing only
 * store a new start. Readings go through timer::now(), so a replaced clock also reaches timers
 * that are already built.
 */
#include "engine/timer/timer.h"

namespace {

std::atomic<timer::clock_source> clock_override{nullptr};

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(timer::now().time_since_epoch()).count();
}

constexpr std::int64_t ns_per_ms = 1'000'000;
// About 30 years: far beyond any use, and well inside the nanosecond range.
constexpr std::int64_t max_force_ms = std::int64_t{1'000'000'000'000};

}  // namespace

std::chrono::steady_clock::time_point timer::now() {
  clock_source source = clock_override.load(std::memory_order_acquire);
  return source ? source() : std::chrono::steady_clock::now();
}

void timer::set_clock(clock_source source) { clock_override.store(source, std::memory_order_release); }

timer::timer() : start_ns_(now_ns()) {}

timer::timer(const timer& other) : start_ns_(other.start_ns_.load(std::memory_order_relaxed)) {}

timer& timer::operator=(const timer& other) {
  start_ns_.store(other.start_ns_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  return *this;
}

std::int64_t timer::elapsed() const {
  return (now_ns() - start_ns_.load(std::memory_order_relaxed)) / ns_per_ms;
}

void timer::restart() { start_ns_.store(now_ns(), std::memory_order_relaxed); }

void timer::force(std::int64_t ms) {
  if (ms > max_force_ms) ms = max_force_ms;
  if (ms < -max_force_ms) ms = -max_force_ms;
  // The start moves back by `ms`: after force(500) it lies half a second ago, so elapsed() gives
  // 500.
  start_ns_.store(now_ns() - ms * ns_per_ms, std::memory_order_relaxed);
}
