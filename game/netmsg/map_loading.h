#pragma once

// A map the server sends is read on a worker thread. Meanwhile the frame
// goes on (keys, sounds, voice) on the map it has, and the network pump
// takes no further message: each one that came after the map waits, in
// order, until the new map is in place, so every edit, move and sound still
// meets the map it was sent for.
//
// All of it is called on the frame thread.

#include <string>

// Starts reading `text`; a map still being read is put in place first.
void begin_map_load(std::string text);
// True from begin_map_load until the map is in place (or dropped).
bool map_load_pending();
// Puts the map in place once it is read: at once when it is, after waiting
// for it when `wait` is true, otherwise not yet. Runs the fall and zone
// checks of a ready match after it. True when no map is pending any more.
bool finish_map_load(bool wait);
// Drops a map being read (the match ends), waiting for its reader to stop
// and for the map replaced last to be freed: no worker outlives the match.
void cancel_map_load();
