#pragma once

#include <functional>
#include <source_location>

namespace testsupport {

// Runs `check` in a process of its own and expects it to return true there,
// with its standard error matching `stderr_pattern` (a GoogleTest regular
// expression; "" matches anything). For what happens once per process: a
// library that reads its settings at its first use, a worker started once,
// the environment changed with no other thread reading it. The child runs
// the test again from its start ("threadsafe" death tests), so nothing the
// tests before it left behind is in it. A failure names the caller's line.
void expect_in_own_process(const std::function<bool()>& check, const char* stderr_pattern = "",
                           std::source_location where = std::source_location::current());

}  // namespace testsupport
