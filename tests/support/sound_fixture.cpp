/*
 * Makes sound files for tests: Ogg Vorbis tones written and measured through libsndfile, and a raw
 * recording that an ALSA configuration presents as a microphone. write_sound_folder builds on
 * write_ogg, and missing folders are created along the way.
 */
#include "tests/support/sound_fixture.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace testsupport {

void write_ogg(const std::filesystem::path& path, double seconds, double frequency, int sample_rate,
               int channels) {
  // A bare file name has an empty parent path, which create_directories must not be given.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = channels;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // No handle exists after a failed open, so the null argument asks for the library's latest
  // error.
  if (!f) throw std::runtime_error("write_ogg: " + std::string(sf_strerror(nullptr)));
  // A frame is one sample per channel: 0.2 s at 44100 Hz gives 8820 frames, and in stereo 17640
  // floats.
  const long long frames = static_cast<long long>(seconds * sample_rate);
  std::vector<float> data(static_cast<size_t>(frames * channels));
  // Samples are interleaved, so frame 3 in stereo fills indexes 6 and 7. The channels carry the
  // same tone, at half of full scale.
  for (long long i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[static_cast<size_t>(i * channels + c)] =
          0.5f * static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / sample_rate));
  sf_writef_float(f, data.data(), frames);
  sf_close(f);
}

std::vector<std::filesystem::path> write_sound_folder(const std::filesystem::path& folder,
                                                      const std::vector<std::string>& names, double seconds) {
  std::vector<std::filesystem::path> out;
  double freq = 330.0;
  for (const auto& name : names) {
    auto path = folder / name;
    write_ogg(path, seconds, freq);
    // Gives each file its own pitch: 330, 385, 440 Hz and so on, in the order of the names.
    freq += 55.0;
    out.push_back(path);
  }
  return out;
}

sound_file_info read_sound_info(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  sf_close(f);
  return {static_cast<long long>(info.frames), info.samplerate, info.channels};
}

std::string write_file_microphone(const std::filesystem::path& folder, const std::vector<short>& pcm) {
  std::filesystem::create_directories(folder);
  const auto raw = folder / "microphone.raw";
  // Two bytes per sample, in the machine's byte order. The temporary stream closes at the end of
  // the statement, so the file is complete before its path is returned.
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
  const auto conf = folder / "asound.conf";
  std::ofstream(conf) << "pcm.kalvoramic {\n"
                         "  type file\n"
                         "  slave.pcm \"kalvoranull\"\n"
                         "  file \"/dev/null\"\n"
                         "  infile \"" << raw.string() << "\"\n"
                         "  format \"raw\"\n"
                         "}\n"
                         "pcm.kalvoranull { type null }\n";
  // The system's own configuration first, then the test device.
  return "/usr/share/alsa/alsa.conf:" + conf.string();
}

}  // namespace testsupport
