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

// Whether the process whose id the file at `pid_file` holds has ended (or
// is a zombie of init's for a moment), waiting up to 30 s for it. No id: a
// tool killed before it got to start the process.
bool ends(const std::filesystem::path& pid_file) {
  const std::string pid = testsupport::read_file(pid_file);
  if (pid.empty()) return true;
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  for (;;) {
    const std::string stat = testsupport::read_file("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
    if (stat.empty() || stat.find(") Z") != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

// A tool is stopped at the time limit, with what it started, whether it
// hangs before answering or answers and then lingers with its output
// closed: the limit holds until the tool has ended.
TEST(StreamResolver, AToolIsKilledAtTheTimeLimit) {
  const struct {
    const char* what;
    const char* before;  // run before the tool starts a long child and waits
  } cases[] = {
      {"hangs", ""},
      {"answers, then lingers", "echo https://media.example/a.webm; exec >&-; "},
  };
  // Far below what the tool would take, far above the 2 s limit.
  const auto bound = testsupport::scaled(15s);
  const std::string lingers = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(4 * bound).count());
  for (const auto& c : cases) {
    temp_dir dir;
    write_script(dir / "yt-dlp", std::string(c.before) + "/bin/sleep " + lingers + " & echo $! > \"" +
                                     (dir / "child").string() + "\"; wait");
    tools_from(dir);
    const auto start = std::chrono::steady_clock::now();
    const stream_answer a = resolve_audio_stream("https://video.example/watch?v=x", 2000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, bound) << c.what;
    EXPECT_EQ(a.error, "no stream address in time") << c.what;
    EXPECT_EQ(a.url, "") << c.what;
    EXPECT_TRUE(ends(dir / "child")) << c.what;
  }
}
