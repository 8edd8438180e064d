#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

class player;

namespace voicetest {

// Opens OpenAL Soft's loopback device (nothing reaches hardware; time
// passes only as render() mixes) and builds the shared state.
void open_loopback();

// Mixes `frames` stereo frames from the loopback device and returns their
// root mean square level (0 is silence).
double render(int frames);

// A player as the game adds one: both streams' OpenAL buffer and source
// (gain 1, direct channels, buffer attached) and both decoders at
// `samplerate`; the one playback thread plays it once frames are routed.
std::shared_ptr<player> add_player(const std::string& name, int samplerate = 48000);

// What the game does when a player leaves: its playback is stopped, then
// the OpenAL objects are deleted under their locks.
void remove_player(const std::shared_ptr<player>& p);

// `frames` samples of a sine at `frequency` Hz and `amplitude`, at `rate`.
std::vector<short> tone(int frames, int rate = 48000, double frequency = 440.0, double amplitude = 8000);

// Encodes `pcm` as 20 ms Opus packets (960 samples each, 48000 Hz, voice).
std::vector<std::string> encode(const std::vector<short>& pcm);

// The queue of a player's voice chat / community voice, copied under its lock.
std::vector<std::string> queued(player& p);
std::vector<std::string> queued2(player& p);

// Whether the source of a player's voice chat plays (asked under its lock).
bool source_playing(player& p);

// Waits until `done` holds; false when it never does.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = testsupport::wait_limit);

// A microphone for machines without one: ALSA's file plugin, read through
// the real capture library, delivers `pcm` (looped if asked) as the only
// capture device. Must exist before the capture library starts.
class file_microphone {
 public:
  explicit file_microphone(const std::vector<short>& pcm);
  ~file_microphone();
  file_microphone(const file_microphone&) = delete;
  file_microphone& operator=(const file_microphone&) = delete;

 private:
  testsupport::temp_dir dir_;
};

}  // namespace voicetest
