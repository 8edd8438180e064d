#pragma once

// Whether the player still counts as walking: within 2000 ms of the last
// recorded step (g.stopwalktimer), or after that while the key that moves
// in the direction of that step (g.lastdir, under the key layout g.usesub)
// is held. Reads only; asks at most one key.
bool walking();
