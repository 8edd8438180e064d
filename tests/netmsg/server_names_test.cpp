// Names from the server that would reach the wrong file or the wrong host:
// the running program's own file under whatever name it was given, and web
// links whose user information hides the host they open.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/util/background_writes.h"
#include "engine/util/open_link.h"
#include "game/netmsg/netloop.h"
#include "globals/globals.h"
#include "tests/match/match_fixture.h"
#include "tests/support/temp_dirs.h"

namespace fs = std::filesystem;

namespace {

// Set for the copy of this program that the writefile test starts.
constexpr const char* as_copy = "KALVORA_TEST_RUNNING_COPY";

class server_names : public match_test {
 protected:
  void apply(const std::string& text) {
    g.e = network_event{event_receive, 0, 1, text};
    netloop(false, false);
    finish_file_writes();
  }
  testsupport::program_dir dir_;
};

TEST_F(server_names, LinksWithUserInformationAreNeitherSpokenNorOpened) {
  for (const std::string link : {"https://user:pw@example.org/", "https://bank.example@evil.example",
                                  "http://bank.example@evil.example:8080/login", "HTTPS://@example.org",
                                  "https://a@b@evil.example/x"}) {
    EXPECT_FALSE(is_web_link(link)) << link;
    apply("openlink " + link);
  }
  EXPECT_TRUE(speech_.lines().empty());
  // An "@" after the host is part of the path, the query or the fragment.
  for (const std::string link : {"https://example.org/@someone", "https://example.org/?to=a@b.example",
                                  "https://example.org#a@b", "https://example.org\\@evil.example"})
    EXPECT_TRUE(is_web_link(link)) << link;
}

// A copy of the program under another name, started from its own folder,
// is told to write a file of its own name, and one of another link to the
// same file beside it: the program stays whole under both. (This test
// program stands for the client; the copy runs only this test.)
TEST_F(server_names, WriteFileNeverReplacesTheRunningProgram) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  if (std::getenv(as_copy)) {
    fs::current_path(self.parent_path());
    for (const std::string& name : {self.filename().string(), std::string("linked-client")})
      apply("writefile " + name + " replaced by the server");
    return;
  }
  testsupport::temp_dir folder;
  const fs::path copy = folder / "renamed-client";
  fs::copy_file(self, copy);
  fs::create_hard_link(copy, folder / "linked-client");
  const auto size = fs::file_size(copy);
  const std::string filter = "--gtest_filter=server_names.WriteFileNeverReplacesTheRunningProgram";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv(as_copy, "1", 1);
    // The program's libraries stay beside the original.
    setenv("LD_LIBRARY_PATH", self.parent_path().c_str(), 1);
    execl(copy.c_str(), copy.c_str(), filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (const fs::path& file : {copy, folder / "linked-client"}) {
    EXPECT_EQ(fs::file_size(file), size) << file;
    EXPECT_EQ(testsupport::read_file(file).substr(0, 4), "\x7f" "ELF") << file;
  }

  // In the working folder, a plain new name is still written.
  apply("writefile notes.txt kept");
  EXPECT_EQ(testsupport::read_file("notes.txt"), "kept");
}

}  // namespace
