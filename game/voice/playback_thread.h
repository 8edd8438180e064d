#pragma once

// The one thread that plays the voice of every other player. It sleeps
// while nobody talks: a frame queued on a player's stream wakes it, and
// it then looks at the streams of the players who talk every 10 ms until
// each has played out, whatever the number of players present.

#include <memory>

class player;

// Tells the playback thread that a frame was queued on one of `p`'s
// streams; the thread starts at the first call. Frame thread.
void voice_queued(const std::shared_ptr<player>& p);

// Whether the playback thread runs: from the run's first voice on.
bool voice_playback_running();
