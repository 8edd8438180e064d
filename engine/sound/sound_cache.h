#pragma once

// Decoded sounds from the pack, one OpenAL buffer per name, kept for the
// run so a sound played again starts without reading or decoding
// (internal to the sound layer).

#include <AL/al.h>

#include <memory>
#include <string>

struct decoded_sound {
  ALuint buffer = 0;
  unsigned device_generation = 0;  // of the device the buffer was made on
  int channels = 0;
  int sample_rate = 0;
  long long frames = 0;
  ~decoded_sound();
};

// The buffer for `name`; nullptr with `error` set when the name is refused,
// missing, damaged or not a sound OpenAL can play. Without an audio device
// nullptr with `error` empty: every sound fails alike, and the missing
// device is told once where it was opened, not for each sound.
std::shared_ptr<const decoded_sound> cached_sound(const std::string& name, std::string& error);

// Drops every decoded sound (their buffers go once no sound holds them).
void forget_decoded_sounds();
