#pragma once

// The OpenAL objects of the other players' voice streams. A stream holds a
// buffer and a source only while its player talks: they are made when a
// frame of its voice arrives and given back by the once-a-second upkeep
// after the stream has played out, so a silent player holds none. The
// upkeep also drops the waiting frames of a stream to which no frame came
// and which played nothing for more than 5000 ms, and moves the acoustic
// zone effects of the streams that hold a source with the listener
// (zone_effects.h). It walks only the players a frame of voice came for,
// until their streams are at rest again: silent players cost it nothing.

#include <memory>

class player;

// The voice step of the frame. True when it attached a zone effect: the
// frame's housekeeping ends there for this call (at most once a second).
bool voice_sources_and_zones();

// A frame of `p`'s voice chat (or, with `community`, community voice) was
// queued: the stream gets its buffer and its source (at the voice volume,
// direct channels, placed where the player stands, in the listener's
// zone) when it has none. Frame thread.
void voice_stream_in_use(const std::shared_ptr<player>& p, bool community);

// Keeps a source for each voice stream that holds one, and for the two of
// the next player to talk, out of the reach of the game's sounds: a burst
// of sounds never leaves a voice without its source.
void reserve_voice_sources();

// Places the voice of every player who holds a source for the listener's
// new pose (a silent player has nothing to place). Frame thread.
void position_voiced_players();
