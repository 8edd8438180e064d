#pragma once

#include <memory>

class player;

// The rates at which an Opus decoder can be made; a player announced with
// another rate is heard at 48000.
int voice_rate(long long announced);

// Gives a newly added player the objects through which each of its two
// voice streams is heard: an OpenAL buffer and a source at the voice volume
// with direct channels. Its decoders are made when its voice arrives (see
// batch_playback.h), and the one playback thread of all players plays it.
// Objects the record already has are kept.
void setup_player_voice(const std::shared_ptr<player>& p);
