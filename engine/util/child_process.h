#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Outside programs (the browser opener, the stream finder) are started
// without a shell and without what belongs to the game: no KALVORA_*
// variable of the environment (tokens and keys travel there) and no
// descriptor above 2 (the network socket, files, pipes), whatever their
// close-on-exec flag says.
struct child_setup {
  // Standard input and error go to /dev/null (standard output too, unless
  // `output` names a descriptor for it); false keeps the game's own.
  bool quiet = false;
  int output = -1;  // with `quiet`: the child's standard output, or -1
  // The child leads a process group of its own, so everything it starts
  // can be ended with it (kill(-pid, ...)).
  bool own_group = false;
};

// Starts args[0], found on PATH, with `args` as its argument vector.
// Returns its process id, or -1 with the reason (an errno value) in `error`.
pid_t start_child(const std::vector<std::string>& args, const child_setup& setup, int& error);
