#pragma once

// Reception of the voice frames the server relays: each frame is the
// speaker's name, one blank and one Opus packet. The frame waiting in
// g.vcdata (channel 5) or g.vcdata2 (channel 6) goes to the end of the
// speaker's queue of that stream, or is dropped when reception of the
// stream is off, no player present has that name or the packet is larger
// than any Opus packet can be. Either way the slot ends empty. Frame
// thread only.

#include <cstddef>

// The largest Opus packet without padding: at most 120 ms of audio, so at
// most 48 frames of 2.5 ms, each frame at most 1275 bytes, behind a table
// of contents byte, a frame count byte and a two-byte length for every
// frame but the last. Anything larger is no voice; queued, twenty of them
// could hold the memory of a whole match.
inline constexpr std::size_t max_voice_packet_bytes = 2 + 47 * 2 + 48 * 1275;

void play_for_voicechat();
void play_for_voicechat2();
