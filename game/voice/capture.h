#pragma once

// Capture of the player's own voice: a worker thread that, while its
// stream's flag (g.recording for voice chat, g.recording2 for community
// voice) stays set, waits 10 ms, reads one frame of CHUNK_SIZE samples from
// the microphone, gives it the player's gain (g.volumeg), encodes it as one
// Opus packet and sends the packet alone, unreliably, to the server on
// channel 5 or 6. It never changes the flag nor tells the server "voiceon"
// or "voiceoff": whoever switches the flag does.
//
// One microphone stream and one encoder serve both streams, so capture
// threads run one at a time: a new one first waits for the one before it,
// which leaves at its next test of the flag because a newer thread exists.

#include <cstdint>
#include <functional>
#include <thread>

// Start a capture thread for voice chat / community voice. A thread the
// system refuses to start is reported on stderr and changes nothing: the
// capture thread running before goes on.
void record_voice();
void record_voice2();

// Makes every capture thread leave at its next test and waits until none
// runs. The flags are left as they are.
void end_capture();

// The frames the capture threads have tried to read since the program
// started, from a microphone or without one. A thread adds one right after
// each read, before it sends that frame: once the count has grown by two,
// a whole pass (a read and its packet, if any) has run in between. Tests
// wait on it.
std::uint64_t capture_reads_tried();

// How capture threads are started: std::thread by default. Replaceable so
// that a refused start can be tried.
std::function<std::thread(std::function<void()>)>& capture_thread_starter();
