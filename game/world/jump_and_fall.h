#pragma once

// The player's vertical movement: the steps of a jump that the jump key
// started, falls and landings. Every one-tile step is reported to the
// server with the position request; landings with "land" or "hardland N".

// One jump step when one is due (more than g.jumptime ms since the last):
// a landing on a ledge met on the way, a rise (at most six tiles), a step
// down, or at the landing level a landing or the start of a fall.
void fallloop();

// Starts a fall when the player stands on nothing (no tile, or air above
// level 0), unless already jumping or falling, spectating, in a vehicle,
// holding a wall or before the map is ready.
void fallcheck();

// One fall step when one is due (more than g.falltime ms): a landing on
// solid ground (hard from 10 tiles on) or one tile down.
void fallingloop();
