#pragma once

#include <mutex>
#include <utility>

// A value that the frame thread writes while worker threads (voice capture
// and playback, chat senders) read it. Every access takes the lock, so a
// reader always sees a whole value, never one half-written.
//
//   g.sendsourcelang = "en";                  // store
//   std::string lang = g.sendsourcelang;      // load (a copy)
//   g.playervolumes.read([&](const auto& m) { ... });   // look inside
//   g.playervolumes.write([&](auto& m) { m["ann"] = 40; });
template <class T>
class guarded {
 public:
  guarded() = default;
  guarded(T value) : value_(std::move(value)) {}
  guarded(const guarded&) = delete;
  guarded& operator=(const guarded&) = delete;

  T load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void store(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  guarded& operator=(T value) {
    store(std::move(value));
    return *this;
  }
  operator T() const { return load(); }

  // Runs f on the value under the lock and returns what f returns. f must
  // not reach this same object again (the lock is not recursive).
  template <class F>
  decltype(auto) read(F&& f) const {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(static_cast<const T&>(value_));
  }
  template <class F>
  decltype(auto) write(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(value_);
  }

  friend bool operator==(const guarded& a, const T& b) {
    return a.read([&](const T& v) { return v == b; });
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};
