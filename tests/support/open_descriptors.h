#pragma once

// How many file descriptors this process holds open, from the kernel's
// list of them: a test that repeats a failing open or write can see that
// none is left behind.

#include <cstddef>
#include <filesystem>
#include <iterator>

namespace testsupport {

inline std::ptrdiff_t open_descriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{});
}

}  // namespace testsupport
