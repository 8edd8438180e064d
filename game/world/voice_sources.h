#pragma once

// The once-a-second upkeep of the other players' voice streams: each
// stream gets its OpenAL buffer and source when it has none, a stream that
// has played nothing for more than 5000 ms drops its waiting frames, and
// the acoustic zone effects follow the listener (zone_effects.h).

// The voice step of the frame. True when it attached a zone effect: the
// frame's housekeeping ends there for this call (at most once a second).
bool voice_sources_and_zones();

// Keeps a source for each voice stream of every player listed, and for
// the two of the next player to join, out of the reach of the game's
// sounds: a burst of sounds never leaves a voice without its source.
void reserve_voice_sources();
