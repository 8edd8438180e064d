#pragma once

// A player's voice takes nothing when the player is added: its OpenAL
// objects come with its first frame (game/world/voice_sources.h), its
// decoders with its first batch (game/voice/batch_playback.h).

// The rates at which an Opus decoder can be made; a player announced with
// another rate is heard at 48000.
int voice_rate(long long announced);
