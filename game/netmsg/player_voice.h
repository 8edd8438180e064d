#pragma once

#include <memory>

class player;

// The rates at which an Opus decoder can be made; a player announced with
// another rate is heard at 48000.
int voice_rate(long long announced);

// Gives a newly added player the objects through which each of its two
// voice streams is heard (an OpenAL buffer, a source at the voice volume
// with direct channels, an Opus decoder at the player's rate) and starts
// both playback threads. A record that already has its threads is left as
// it is.
void setup_player_voice(const std::shared_ptr<player>& p);
