#pragma once

// One frame of housekeeping for a menu callback that also acts on keys
// (the inventory, friends and notification menus). A server message
// handled in it may run another menu on the shared menu object, or the
// death sequence; those pump the input events themselves, so the keys seen
// afterwards are theirs (the Enter that chose in the death menu), and the
// callback must leave them alone.
//
//   if (!housekeeping_kept_keys()) return;
//   if (key_pressed(SDLK_RETURN)) ...
//
// True when no input events were pumped inside the housekeeping: the keys
// are still those of the frame the callback runs in.
bool housekeeping_kept_keys();
