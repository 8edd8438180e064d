#pragma once

// How many copies of the real program a test may start at once. A start
// keeps a core busy for a while (a sanitizer build's for several times as
// long), and a test that starts more of them than there are cores waits on
// the machine, not on the program. A test that starts several at once also
// tells CTest how many cores it takes (CROWDED in tests/CMakeLists.txt), so
// that CTest runs nothing beside it that would take them.

#include <sched.h>

#include <algorithm>
#include <cstddef>

#include "tests/support/wait_limit.h"

namespace testsupport {

// The cores this process may run on: its affinity (taskset, a container's
// CPU set), not the machine's count; at least 1.
inline std::size_t usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

// At most `wanted`: one per core in a sanitizer build, two per core in the
// normal one (its starts wait on their opening sounds far more than they
// compute).
inline std::size_t programs_at_once(std::size_t wanted) {
  const std::size_t per_core = build_slowdown > 1 ? 1 : 2;
  return std::clamp<std::size_t>(usable_cores() * per_core, 1, std::max<std::size_t>(wanted, 1));
}

}  // namespace testsupport
