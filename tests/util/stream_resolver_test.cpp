// The watch page -> audio stream resolver, run against stand-ins for the
// outside tool (these tests never reach the network).
#include "engine/util/stream_resolver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

using namespace std::chrono_literals;
using testsupport::temp_dir;
using testsupport::write_script;

namespace {

// PATH holds only `dir`, so a yt-dlp installed on the machine is never
// run; the stand-ins use shell built-ins or absolute paths.
void tools_from(const temp_dir& dir) { setenv("PATH", dir.path().c_str(), 1); }

}  // namespace

// The tool gets its argument vector untouched (no shell in between); its
// first output line is the address.
TEST(StreamResolver, TakesTheToolsFirstLine) {
  temp_dir dir;
  write_script(dir / "yt-dlp", "for a in \"$@\"; do echo \"$a\" >> \"" + (dir / "args").string() +
                                   "\"; done\necho 'https://media.example/a.webm?x=1'\necho 'second line'");
  tools_from(dir);
  const std::string page = "https://video.example/watch?v=a;b $(touch pwned)";
  const stream_answer a = resolve_audio_stream(page);
  ASSERT_TRUE(a.ok()) << a.error;
  EXPECT_EQ(a.url, "https://media.example/a.webm?x=1");
  EXPECT_EQ(testsupport::read_file(dir / "args"), "-g\n-f\nbestaudio\n" + page + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// Every failure comes back as a reason to speak, never as an address.
TEST(StreamResolver, FailuresAreReasons) {
  const struct {
    const char* what;
    const char* script;  // nullptr: no tool at all
    const char* reason;
  } cases[] = {
      {"missing tool", nullptr, "yt-dlp is not installed"},
      {"tool fails", "echo 'ERROR: Video unavailable' >&2; exit 1", "no audio stream was found for this video"},
      {"no output", "exit 0", "no audio stream was found for this video"},
      {"endless output", "while :; do echo https://media.example/; done", "no audio stream was found for this video"},
  };
  for (const auto& c : cases) {
    temp_dir dir;
    if (c.script) write_script(dir / "yt-dlp", c.script);
    tools_from(dir);
    const stream_answer a = resolve_audio_stream("https://video.example/watch?v=x");
    EXPECT_FALSE(a.ok()) << c.what;
    EXPECT_EQ(a.error, c.reason) << c.what;
    EXPECT_EQ(a.url, "") << c.what;
  }
}

// A tool that hangs is stopped at the time limit, with what it started.
TEST(StreamResolver, AHangingToolIsKilledAtTheTimeLimit) {
  temp_dir dir;
  write_script(dir / "yt-dlp", "/bin/sleep 30 & echo $! > \"" + (dir / "child").string() + "\"; wait");
  tools_from(dir);
  const auto start = std::chrono::steady_clock::now();
  const stream_answer a = resolve_audio_stream("https://video.example/watch?v=x", 300);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(a.error, "no stream address in time");
  const std::string child = testsupport::read_file(dir / "child");
  ASSERT_FALSE(child.empty());
  // The child is gone (or a zombie of init's for a moment).
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  bool gone = false;
  while (!gone && std::chrono::steady_clock::now() < deadline) {
    const std::string stat =
        testsupport::read_file("/proc/" + std::string(child.substr(0, child.find('\n'))) + "/stat");
    gone = stat.empty() || stat.find(") Z") != std::string::npos;
    if (!gone) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone);
}
