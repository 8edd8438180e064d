#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace soundtest {

constexpr const char* test_key = "test key: a long text of letters, digits and punctuation!";

// Runs the packer on `folder` with the key in KALVORA_SOUND_KEY; returns its
// exit status.
int run_packer(const std::filesystem::path& folder, const std::filesystem::path& out,
               const std::string& key = test_key);

// Writes a short WAV tone (16-bit mono).
void write_wav(const std::filesystem::path& path, double seconds = 0.2);

// Builds a pack of Ogg tones named `names` in `dir`, opens it with the sound
// layer and returns its path.
std::filesystem::path make_open_pack(const std::filesystem::path& dir,
                                     const std::vector<std::string>& names, double seconds = 0.5);

// Root mean square of each channel of `frames` rendered from the loopback
// device.
struct levels {
  double left = 0, right = 0, peak = 0;
};
levels render_levels(int frames = 4096);

}  // namespace soundtest
