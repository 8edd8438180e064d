/*
 * Rebuilds the single gm in place, its address unchanged, after cancelling map loading and
 * clearing the map.
 */
#include "game/game_module.h"

#include <new>

#include "game/netmsg/map_loading.h"
#include "game/world/map_access.h"
#include "globals/globals.h"

game_module gm;

void reset_game_module() {
  cancel_map_load();
  if (globals_built()) clear_map();
  gm.~game_module();
  ::new (static_cast<void*>(&gm)) game_module();
}
