#include "tests/support/own_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

void expect_in_own_process(const std::function<bool()>& check, const char* stderr_pattern,
                           std::source_location where) {
  const testing::ScopedTrace trace(where.file_name(), static_cast<int>(where.line()),
                                   "checked in a process of its own");
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // _Exit skips the flush at exit: what the check printed is flushed first,
  // so that a failure shows it.
  const auto run = [&] {
    const bool ok = check();
    std::fflush(nullptr);
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), stderr_pattern);
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace testsupport
