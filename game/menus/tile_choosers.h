#pragma once

#include <string>

#include "menu/frontend_menu.h"

// The builder's tile-type choosers, on the shared menu object: one spoken
// entry per type of the tile-type catalogue, in its order, the focused type
// heard through the tile sound preview, the world going on meanwhile.
// Each returns the chosen type's name, or "" when the builder backs out.
std::string plattypemenu();   // floor types (names not starting "wall")
std::string plattypemenuw();  // wall types (names starting "wall")

// Append the floor / wall types to the shared menu object as they are.
void addplattypes();
void addplattypesw();

// The tile sound preview, called by the chooser's menu on every frame, on
// the focused type: Space held plays a footstep ("<type>step1.ogg" ..
// "<type>step5.ogg", drawn anew each step) or, for a wall type, the wall's
// own "<type>.ogg", one per g.movetime on g.movetimer; J plays
// "<type>land.ogg", N "<type>hardland.ogg". Sounds the pack lacks are
// skipped.
void plm(frontend::menu& m);
