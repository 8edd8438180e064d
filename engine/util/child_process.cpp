/*
 * Starts a program directly with posix_spawnp, never through a shell. start_child copies the
 * arguments, takes the environment from child_environment, then lists the descriptor changes the
 * child makes before the program runs. The pointer arrays borrow from local strings, which live
 * until the spawn call returns. Nothing here waits for the child, so collecting its exit status is
 * left to the caller.
 */
#include "engine/util/child_process.h"

#include <fcntl.h>
#include <spawn.h>

#include <cerrno>
#include <string_view>

extern char** environ;

namespace {

std::vector<std::string> child_environment() {
  std::vector<std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    // The underscore counts: KALVORA_PORT=1 is dropped, KALVORA=1 is passed on.
    if (!std::string_view(*entry).starts_with("KALVORA_")) out.emplace_back(*entry);
  }
  return out;
}

}  // namespace

pid_t start_child(const std::vector<std::string>& args, const child_setup& setup, int& error) {
  error = 0;
  if (args.empty()) {
    error = EINVAL;
    return -1;
  }
  std::vector<std::string> argv_text = args;
  std::vector<char*> argv;
  // Pointers are taken only once argv_text is complete, since growing the vector could move the
  // strings they point into.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = child_environment();
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (setup.quiet) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (setup.output >= 0) {
      posix_spawn_file_actions_adddup2(&actions, setup.output, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  // After the redirections, which may read a descriptor above 2.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (setup.own_group) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own process id.
    posix_spawnattr_setpgroup(&attr, 0);
  }
  pid_t pid = -1;
  // posix_spawnp returns the error number itself; errno is not consulted.
  error = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}
