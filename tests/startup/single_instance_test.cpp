// One client per settings folder: the check holds a lock in the folder for
// the whole run, so a second client on that folder is refused, a client
// with a folder of its own runs beside it, and a client that was killed
// leaves nothing behind that blocks the next.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "game/startup/error_hook.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A copy of this program started with KALVORA_INSTANCE_CHECK set stands for
// another client on the settings folder that XDG_CONFIG_HOME names: "check"
// asks once and exits 1 when refused, 0 when it may run; "hold" asks, then
// marks KALVORA_INSTANCE_READY and waits to be killed. With
// KALVORA_INSTANCE_AS_PLAYER set it cannot override file permissions.
const bool copy_of_a_client = [] {
  const char* mode = std::getenv("KALVORA_INSTANCE_CHECK");
  if (!mode) return false;
  // A player's rights, also in a test run by root.
  std::optional<testsupport::no_file_override> player;
  if (std::getenv("KALVORA_INSTANCE_AS_PLAYER")) player.emplace();
  // Started with standard input closed, the lock file is the first file
  // the client opens: it gets descriptor 0.
  if (std::getenv("KALVORA_INSTANCE_NO_STDIN")) ::close(0);
  try {
    const bool refused = check_if_already_running();
    if (std::string(mode) == "hold" && !refused) {
      struct stat lock_file {}, zero {};
      const bool lock_on_zero = ::stat((fs::path(std::getenv("XDG_CONFIG_HOME")) / "brellworks/kalvora/running.lock").c_str(), &lock_file) == 0 &&
                                ::fstat(0, &zero) == 0 && lock_file.st_ino == zero.st_ino;
      // Written whole, then renamed: the test waits for the name, and must
      // never read a note still being written.
      const std::string ready = std::getenv("KALVORA_INSTANCE_READY");
      testsupport::write_file(ready + ".part",
                              std::string(holds_instance_lock() ? "held" : "not held") + (lock_on_zero ? " on 0" : ""));
      fs::rename(ready + ".part", ready);
      std::this_thread::sleep_for(testsupport::scaled(120s));  // until the test kills it
    }
    std::_Exit(refused ? 1 : 0);
  } catch (...) {
    std::_Exit(2);
  }
}();

constexpr bool as_a_player = true;

pid_t start_copy(const std::string& mode, const fs::path& settings, const fs::path& ready = {}, bool player = false,
                 bool without_stdin = false) {
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("KALVORA_INSTANCE_CHECK", mode.c_str(), 1);
    setenv("KALVORA_INSTANCE_READY", ready.c_str(), 1);
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    if (player) setenv("KALVORA_INSTANCE_AS_PLAYER", "1", 1);
    if (without_stdin) setenv("KALVORA_INSTANCE_NO_STDIN", "1", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// How a client on `settings` fares: 0 it runs, 1 it is refused.
int client_on(const fs::path& settings, bool player = false) {
  const pid_t pid = start_copy("check", settings, {}, player);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

constexpr int runs = 0;
constexpr int refused = 1;

// A client that runs on `settings` until the object goes, then is killed
// as a crash or the system would end it: no clean-up of its own.
class running_client {
 public:
  explicit running_client(const fs::path& settings, bool player = false, bool without_stdin = false)
      : ready_(settings / "ready") {
    pid_ = start_copy("hold", settings, ready_, player, without_stdin);
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (!fs::exists(ready_) && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
    if (!fs::exists(ready_)) ADD_FAILURE() << "the running client never took its folder";
  }
  // What the client found once it took the folder: "held" when it knows it
  // holds the lock, then " on 0" when the lock file has descriptor 0.
  std::string ready_note() const { return fs::exists(ready_) ? testsupport::read_file(ready_) : ""; }
  ~running_client() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  running_client(const running_client&) = delete;
  running_client& operator=(const running_client&) = delete;

 private:
  fs::path ready_;
  pid_t pid_ = -1;
};

}  // namespace

TEST(single_instance, a_second_client_on_the_same_settings_is_refused_one_on_its_own_runs) {
  ASSERT_FALSE(copy_of_a_client);
  testsupport::temp_dir first;
  testsupport::temp_dir second;
  {
    running_client client(first.path());
    EXPECT_EQ(client_on(first.path()), refused);
    EXPECT_EQ(client_on(second.path()), runs);
  }
  // Killed, it no longer holds the folder.
  EXPECT_EQ(client_on(first.path()), runs);
}

// The process that asked keeps its folder for its whole run; asking again
// does not refuse it.
TEST(single_instance, the_client_keeps_its_folder_while_it_runs) {
  testsupport::temp_dir settings;
  setenv("XDG_CONFIG_HOME", settings.path().c_str(), 1);
  EXPECT_FALSE(check_if_already_running());
  EXPECT_FALSE(check_if_already_running());
  EXPECT_EQ(client_on(settings.path()), refused);
}

// A lock file the player may only read (the folder made read-only, the file
// left by another user) is locked through a read-only opening: the client
// runs and still keeps a second one out.
TEST(single_instance, a_lock_file_that_cannot_be_written_still_refuses_a_second_client) {
  testsupport::temp_dir settings;
  const fs::path folder = settings.path() / "brellworks/kalvora";
  testsupport::write_file(folder / "running.lock", "");
  fs::permissions(folder / "running.lock", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  {
    running_client client(settings.path(), as_a_player);
    EXPECT_EQ(client_on(settings.path(), as_a_player), refused);
    EXPECT_EQ(client_on(settings.path()), refused);
  }
  EXPECT_EQ(client_on(settings.path(), as_a_player), runs);
  fs::permissions(folder, fs::perms::owner_all);
}

// No lock to be had at all (the settings folder read-only and without a
// lock file, or a file where it would be): the client runs, unguarded,
// instead of ending.
TEST(single_instance, without_a_lock_to_be_had_the_client_runs) {
  testsupport::temp_dir read_only;
  fs::create_directories(read_only.path() / "brellworks/kalvora");
  fs::permissions(read_only.path() / "brellworks/kalvora", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(client_on(read_only.path(), as_a_player), runs);
  fs::permissions(read_only.path() / "brellworks/kalvora", fs::perms::owner_all);

  testsupport::temp_dir file_in_the_way;
  testsupport::write_file(file_in_the_way.path() / "brellworks", "not a folder");
  EXPECT_EQ(client_on(file_in_the_way.path()), runs);
}

// A client started with standard input closed (as some launchers start
// it): its lock file gets descriptor 0. It holds the folder all the same,
// knows it does (only then may it clear what a crashed save left there),
// and keeps a second client out.
TEST(single_instance, a_client_started_without_standard_input_holds_its_folder) {
  testsupport::temp_dir settings;
  {
    running_client client(settings.path(), false, true);
    EXPECT_EQ(client.ready_note(), "held on 0");
    EXPECT_EQ(client_on(settings.path()), refused);
  }
  EXPECT_EQ(client_on(settings.path()), runs);
}
