#pragma once

// The checks of the frame housekeeping that some messages run at once: the
// zone announcement, the position watch (listeners, voices, zone and fall
// checks after a move) and the death sequence. The world code installs
// them when the game module loads; until then a call does nothing. The fall
// check is the one stored on g (g.fallcheck).

#include <functional>

struct world_checks {
  std::function<void()> checkloc;
  std::function<void()> positions;
  std::function<void()> death;
};
extern world_checks world_check;

void run_fallcheck();
void run_checkloc();
void run_positions();
void run_death();
