/*
 * Runs the installed checks on demand, skipping an empty std::function, since calling one would
 * throw std::bad_function_call.
 */
#include "game/netmsg/world_calls.h"

#include "globals/globals.h"

world_checks world_check;

namespace {
void run(const std::function<void()>& step) {
  if (step) step();
}
}  // namespace

void run_fallcheck() { run(g.fallcheck); }
void run_checkloc() { run(world_check.checkloc); }
void run_positions() { run(world_check.positions); }
void run_death() { run(world_check.death); }
