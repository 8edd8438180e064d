#include "game/netmsg/world_calls.h"

#include "game/world/death.h"
#include "game/world/positions.h"
#include "globals/globals.h"

world_checks world_check{checkloc, positions, death};

namespace {
void run(const std::function<void()>& step) {
  if (step) step();
}
}  // namespace

void run_fallcheck() { run(g.fallcheck); }
void run_checkloc() { run(world_check.checkloc); }
void run_positions() { run(world_check.positions); }
void run_death() { run(world_check.death); }
