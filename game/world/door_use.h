#pragma once

// Uses the door the player stands on (rounded position), unless a door
// move is in progress: movement is taken away, the door's sound plays at
// the player, the server hears "playonmap <sound>" (and "exithouse" for a
// way out of a house), and the door module carries out the move.
void doorcheck();
