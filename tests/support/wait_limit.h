#pragma once

#include <chrono>

namespace testsupport {

// How long a test waits for something that is due to happen (a packet, a
// spoken line, a connection, a thread's work) before it calls it lost. It
// is far past the normal, so a loaded or sanitized machine never turns a
// late event into a failure; every wait ends the moment its condition
// holds, so a passing test never waits this long.
inline constexpr std::chrono::milliseconds wait_limit{30000};

}  // namespace testsupport
