// What the worker that writes files off the frame leaves on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// A file whose last line was cut short (a crash, or a full disk whose cut
// could not be taken back) takes the next addition on a line of its own
// rather than as the end of the cut one; a whole last line is left as it
// is. The cut line stays, for the reader to judge.
TEST(BackgroundWrites, AnAdditionAfterACutLineStartsOnALineOfItsOwn) {
  testsupport::temp_dir dir;
  for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
           {"first\nna", "first\nna\nb.txt\n"}, {"first\n", "first\nb.txt\n"}, {"", "b.txt\n"}}) {
    const auto list = dir / "list.txt";
    testsupport::write_file(list, before);
    const file_addition outcome = append_file_later(list.string(), "b.txt\n", 0644, "list");
    finish_file_writes();
    EXPECT_EQ(outcome->state, addition_state::made) << before;
    EXPECT_EQ(testsupport::read_file(list), after) << before;
  }
}
