#pragma once

// Playing one batch of another player's received voice: decoded with the
// player's own decoder, joined into one block, given the listener's volume
// for that player when one is set, and loaded whole into the stream's one
// OpenAL buffer, which the stream's source then plays from its start.

#include <memory>
#include <string>
#include <vector>

#include "game/voice/voice_stream.h"

class player;
struct OpusDecoder;

// Frames that start a batch: 400 ms of speech at the default rate.
inline constexpr std::size_t batch_frames = 20;

// Plays `batch` (Opus packets, oldest first; with `decode` false, blocks of
// samples already decoded) on the stream `s` of `p`, making the stream's
// decoder at the player's rate when it has none. Restarts the stream's
// clear timer first. A packet that does not decode is left out, so one bad
// frame never silences the player. The frames of the batch are the
// caller's: nothing is taken off the stream's queue here.
void play_batch(player& p, const voice_stream& s, std::vector<std::string> batch, bool decode = true);

// The same on voice chat (channel 5) and community voice (channel 6).
void play_audio(player& p, std::vector<std::string> batch, bool decode = true);
void play_audio2(player& p, std::vector<std::string> batch, bool decode = true);

// A decoder for one player's voice at that player's rate (one channel). A
// rate Opus refuses gets a decoder at 48000, with one line on stderr.
// Returns no decoder only when Opus cannot make one at all.
std::shared_ptr<OpusDecoder> make_voice_decoder(int samplerate);
