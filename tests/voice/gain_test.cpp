// The gain of voice samples: its arithmetic (tripled factor in single
// precision, saturation, fraction dropped) on known samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/voice/gain.h"

namespace {

std::string bytes_of(const std::vector<std::int16_t>& samples) {
  std::string out;
  for (std::int16_t s : samples) {
    const auto bits = static_cast<std::uint16_t>(s);
    out += static_cast<char>(bits & 0xff);
    out += static_cast<char>(bits >> 8);
  }
  return out;
}

struct gain_case {
  double factor;
  std::vector<std::int16_t> in;
  std::vector<std::int16_t> out;
};

}  // namespace

TEST(VoiceGain, KnownSamples) {
  const gain_case cases[] = {
      // 1.5: truncation towards zero, saturation at both ends.
      {0.5, {100, -101, 1, -1, 3, 333, -333, 1000}, {150, -151, 1, -1, 4, 499, -499, 1500}},
      {0.5, {30000, -30000, -32768, 32767}, {32767, -32768, -32768, 32767}},
      {1.0, {10, 11000, -11000}, {30, 32767, -32768}},
      // 0.9 rounded to single precision first: double arithmetic would give
      // 8, -8, 26, 89.
      {0.3, {10, -10, 30, 100}, {9, -9, 27, 90}},
      {0.0, {1234, -32768, 32767}, {0, 0, 0}},
      // Factors no caller passes still saturate, never wrap.
      {-0.5, {100, -32768, 32767}, {-150, 32767, -32768}},
      {2, {100}, {600}},
  };
  for (const gain_case& c : cases) {
    const std::string in = bytes_of(c.in);
    EXPECT_EQ(amplify_audio_data(in, c.factor), bytes_of(c.out)) << "factor " << c.factor;
    EXPECT_EQ(in, bytes_of(c.in));  // the argument is left alone
    std::vector<std::int16_t> samples = c.in;
    amplify_samples(samples.data(), samples.data(), samples.size(), c.factor);
    EXPECT_EQ(samples, c.out) << "in place, factor " << c.factor;
  }
}

TEST(VoiceGain, EmptyAndOddBlocks) {
  EXPECT_EQ(amplify_audio_data("", 0.5), "");
  EXPECT_THROW(amplify_audio_data(std::string(3, '\1'), 0.5), std::invalid_argument);
}
