#pragma once

// The gain of voice samples: on the way from the microphone to the encoder,
// and on the way from a player's decoder to that player's OpenAL source.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Returns `audio_data` (16-bit signed little-endian mono samples) with every
// sample multiplied by three times `amplification_factor`: the factor is
// tripled in double precision and rounded to single precision, each product
// is formed in single precision, limited to -32768..32767 and its fraction
// dropped. So a factor of 0.5 multiplies by 1.5, 1 by 3, 0 gives silence.
// Throws std::invalid_argument for an odd number of bytes.
std::string amplify_audio_data(std::string_view audio_data, double amplification_factor);

// The same on `count` samples in memory, into `out` (which may be `in`).
void amplify_samples(const std::int16_t* in, std::int16_t* out, std::size_t count,
                     double amplification_factor);
