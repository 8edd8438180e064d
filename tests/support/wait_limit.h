#pragma once

#include <chrono>

// How many times slower the tests run in this build than in the normal
// one, set by the build (the sanitizer builds run every check several
// times slower); 1 in the normal build.
#ifndef KALVORA_TEST_SLOWDOWN
#define KALVORA_TEST_SLOWDOWN 1
#endif

namespace testsupport {

inline constexpr int build_slowdown = KALVORA_TEST_SLOWDOWN;

// A wait chosen for the normal build, as long in this build: what a test
// waits before it calls something lost, or before it presses a key again,
// is never a fixed time that a sanitizer's slowness alone can cross.
constexpr std::chrono::milliseconds scaled(std::chrono::milliseconds normal) { return normal * build_slowdown; }

// How long a test waits for something that is due to happen (a packet, a
// spoken line, a connection, a thread's work) before it calls it lost. It
// is far past the normal in every build, so a loaded or sanitized machine
// never turns a late event into a failure; every wait ends the moment its
// condition holds, so a passing test never waits this long.
inline constexpr std::chrono::milliseconds wait_limit = scaled(std::chrono::milliseconds{30000});

}  // namespace testsupport
