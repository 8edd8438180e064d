#include "game/voice/gain.h"

#include <stdexcept>

void amplify_samples(const std::int16_t* in, std::int16_t* out, std::size_t count,
                     double amplification_factor) {
  const float gain = static_cast<float>(amplification_factor * 3.0);
  for (std::size_t i = 0; i < count; ++i) {
    float v = static_cast<float>(in[i]) * gain;
    // Limited before the conversion, so loud samples saturate instead of
    // wrapping; a product that is not a number (from a factor that is not
    // one) becomes silence rather than undefined behaviour.
    if (v > 32767.0f)
      v = 32767.0f;
    else if (v < -32768.0f)
      v = -32768.0f;
    else if (v != v)
      v = 0.0f;
    out[i] = static_cast<std::int16_t>(v);  // drops the fraction, either sign
  }
}

std::string amplify_audio_data(std::string_view audio_data, double amplification_factor) {
  if (audio_data.size() % 2 != 0)
    throw std::invalid_argument("voice samples: odd number of bytes (" + std::to_string(audio_data.size()) + ")");
  std::string out(audio_data.size(), '\0');
  const std::size_t count = audio_data.size() / 2;
  for (std::size_t i = 0; i < count; ++i) {
    const auto lo = static_cast<unsigned char>(audio_data[2 * i]);
    const auto hi = static_cast<unsigned char>(audio_data[2 * i + 1]);
    const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    std::int16_t result;
    amplify_samples(&sample, &result, 1, amplification_factor);
    const auto bits = static_cast<std::uint16_t>(result);
    out[2 * i] = static_cast<char>(bits & 0xff);
    out[2 * i + 1] = static_cast<char>(bits >> 8);
  }
  return out;
}
