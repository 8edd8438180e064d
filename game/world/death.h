#pragma once

// The player's death, after the server's "die": the dying sounds, the
// ambience paused, at least 3500 ms of the world running on, then the
// choice between watching the match ("regenerate") and going back to the
// lobby ("regenerate2"), the aim levelled and both listeners put back at
// the player. Blocks until the player has chosen; the world keeps running
// meanwhile. A "die" that arrives while a death is already being answered
// plays the dying sounds again and restarts the wait, but adds no second
// menu: the one choice answers both.
void death();
