// What the worker that writes files off the frame leaves on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/util/background_writes.h"
#include "tests/support/own_process.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

namespace {

// Whether `path` comes to hold `text` before the wait limit.
bool comes_to_hold(const std::filesystem::path& path, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (testsupport::read_file(path) == text) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace

// An addition is the first thing a process asks the worker for (a server's
// file list grows before any whole file is saved): it still reaches the
// disk, after what the file held. The worker starts once per process, so
// the check runs in a process of its own, whatever the tests before it
// wrote. The file is watched rather than waited for with
// finish_file_writes, which would never return if the addition were lost.
TEST(BackgroundWrites, AnAdditionAsTheProcessFirstWriteReachesTheDisk) {
  testsupport::temp_dir dir;
  const auto list = dir / "list.txt";
  testsupport::write_file(list, "first\n");
  testsupport::expect_in_own_process([&] {
    append_file_later(list.string(), "second\n", 0644, "list");
    return comes_to_hold(list, "first\nsecond\n");
  });
}
