// Outside programs the game starts (the stream finder, the browser opener)
// get none of its secrets or descriptors. Run against stand-ins on PATH.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/util/open_link.h"
#include "engine/util/stream_resolver.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

using namespace std::chrono_literals;
using testsupport::temp_dir;

namespace {

// A stand-in that records its environment and the targets of its open
// descriptors, then answers with a link.
void write_recording_tool(const temp_dir& dir, const std::string& name) {
  const std::string env = (dir / (name + ".env")).string();
  const std::string fds = (dir / (name + ".fds")).string();
  testsupport::write_script(dir / name, "/usr/bin/env > \"" + env +
                                            "\"\nfor f in /proc/$$/fd/*; do /usr/bin/readlink \"$f\"; done > \"" +
                                            fds + ".part\"\n/bin/mv \"" + fds + ".part\" \"" + fds +
                                            "\"\necho https://media.example/a.webm");
}

// The file's text once it exists, waiting up to the tests' wait limit.
std::string wait_for_file(const std::filesystem::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  return testsupport::read_file(path);
}

}  // namespace

TEST(ChildProcess, ToolsGetNoneOfTheGamesSecretsOrDescriptors) {
  temp_dir dir;
  write_recording_tool(dir, "yt-dlp");
  write_recording_tool(dir, "xdg-open");
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", dir.path().c_str(), 1);
  setenv("KALVORA_MATCH_TOKEN", "match-secret", 1);
  setenv("KALVORA_SOUND_KEY", "sound-secret", 1);
  // A descriptor without close-on-exec, as a library may leave one.
  const std::string held = (dir / "held-open").string();
  const int fd = ::open(held.c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(fd, 0);

  const stream_answer a = resolve_audio_stream("https://video.example/watch?v=x");
  EXPECT_TRUE(a.ok()) << a.error;
  EXPECT_TRUE(open_link("https://example.org/page"));

  for (const std::string name : {"yt-dlp", "xdg-open"}) {
    const std::string fds = wait_for_file(dir / (name + ".fds"));
    const std::string env = testsupport::read_file(dir / (name + ".env"));
    EXPECT_NE(env.find("PATH="), std::string::npos) << name;
    EXPECT_EQ(env.find("KALVORA_"), std::string::npos) << name << ":\n" << env;
    EXPECT_EQ(env.find("secret"), std::string::npos) << name;
    EXPECT_FALSE(fds.empty()) << name;
    EXPECT_EQ(fds.find("held-open"), std::string::npos) << name << ":\n" << fds;
  }
  ::close(fd);
  unsetenv("KALVORA_MATCH_TOKEN");
  unsetenv("KALVORA_SOUND_KEY");
  setenv("PATH", old_path.c_str(), 1);
}

// The browser opener keeps the game's own standard streams: when it cannot
// open a link, its reason reaches the terminal the game was started from,
// the only account there is of why no browser came (the game hears only
// that it started).
TEST(ChildProcess, TheBrowserOpenersComplaintReachesTheGamesStandardError) {
  temp_dir dir;
  const std::string done = (dir / "done").string();
  testsupport::write_script(dir / "xdg-open",
                            "echo \"xdg-open: no method available for opening '$1'\" >&2\n/usr/bin/touch \"" + done +
                                "\"");
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", dir.path().c_str(), 1);
  testing::internal::CaptureStderr();
  const bool started = open_link("https://example.org/page");
  if (started) wait_for_file(done);
  const std::string said = testing::internal::GetCapturedStderr();
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_TRUE(started);
  EXPECT_NE(said.find("xdg-open: no method available for opening 'https://example.org/page'"), std::string::npos)
      << said;
}
