#pragma once

// The signs of the current map.

// Reads out the sign at the player's rounded position (nothing when there
// is none).
void signcheck();
// Per frame: while signbeepsound is on, a sign within earshot beeps about
// every two seconds where it stands.
void signloop();
