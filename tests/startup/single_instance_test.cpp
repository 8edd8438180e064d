#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "game/startup/error_hook.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A copy of this program started with KALVORA_SLEEPING_COPY set does
// nothing but wait to be ended: it stands for a second running game.
const bool sleeping_copy = [] {
  if (std::getenv("KALVORA_SLEEPING_COPY")) {
    std::this_thread::sleep_for(60s);
    std::_Exit(0);
  }
  return false;
}();

fs::path own_program() { return fs::read_symlink("/proc/self/exe"); }

class running_copy {
 public:
  explicit running_copy(const fs::path& program) {
    // The copy finds the libraries where the original does.
    const std::string libraries = own_program().parent_path().string();
    pid_ = fork();
    if (pid_ == 0) {
      setenv("KALVORA_SLEEPING_COPY", "1", 1);
      setenv("LD_LIBRARY_PATH", libraries.c_str(), 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Wait until the copy runs the program (its exe link names it).
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code ec;
      if (fs::read_symlink("/proc/" + std::to_string(pid_) + "/exe", ec) == program) return;
      std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "the copy did not start";
  }
  ~running_copy() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace

// Alone in its program, so no other test process shares its name.
TEST(single_instance, another_process_of_the_same_program_counts) {
  ASSERT_FALSE(sleeping_copy);
  EXPECT_FALSE(check_if_already_running()) << "the own process must not count";

  testsupport::temp_dir other;
  const std::string own_name = own_program().filename().string();

  // The same file name in another folder counts as running.
  const fs::path same_name = other.path() / own_name;
  fs::copy_file(own_program(), same_name);
  {
    running_copy copy(same_name);
    EXPECT_TRUE(check_if_already_running());
  }
  EXPECT_FALSE(check_if_already_running());

  // Another name, or one that differs only in case, does not.
  std::string upper = own_name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& name : {std::string("another_program"), upper}) {
    const fs::path renamed = other.path() / name;
    fs::copy_file(own_program(), renamed);
    running_copy copy(renamed);
    EXPECT_FALSE(check_if_already_running()) << name;
  }
}
