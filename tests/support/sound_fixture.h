#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Writes a short Ogg Vorbis tone (libsndfile) to `path`.
void write_ogg(const std::filesystem::path& path, double seconds = 0.2, double frequency = 440.0,
               int sample_rate = 44100, int channels = 1);

// Writes one short Ogg Vorbis file per name into `folder`, for building a
// sound pack in a test. Returns the paths written.
std::vector<std::filesystem::path> write_sound_folder(const std::filesystem::path& folder,
                                                      const std::vector<std::string>& names,
                                                      double seconds = 0.2);

// Frames and sample rate of a sound file as libsndfile reads it back;
// frames is -1 when the file cannot be opened.
struct sound_file_info {
  long long frames = -1;
  int sample_rate = 0;
  int channels = 0;
};
sound_file_info read_sound_info(const std::filesystem::path& path);

// A microphone for machines without one: an ALSA configuration, written
// into `folder`, whose file plugin delivers `pcm` (16-bit mono, raw) as a
// capture device. Returns the value of ALSA_CONFIG_PATH that makes a
// process see it, before its capture library starts.
std::string write_file_microphone(const std::filesystem::path& folder, const std::vector<short>& pcm);

}  // namespace testsupport
