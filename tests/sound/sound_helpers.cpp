#include "tests/sound/sound_helpers.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <map>
#include <utility>
#include <stdexcept>

#include "engine/sound/audio.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/temp_dirs.h"

namespace {
// Tests never need a sound card: OpenAL Soft's null output mixes as a real
// one would. Set before any test can open a device.
const bool null_output = setenv("ALSOFT_DRIVERS", "null", 0) == 0;
}  // namespace

namespace soundtest {

int run_packer(const std::filesystem::path& folder, const std::filesystem::path& out,
               const std::string& key) {
  setenv("KALVORA_SOUND_KEY", key.c_str(), 1);
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string f = folder.string(), o = out.string();
    execl(SOUNDPACK_PROGRAM, SOUNDPACK_PROGRAM, f.c_str(), o.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void write_wav(const std::filesystem::path& path, double seconds) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error("cannot write " + path.string());
  std::vector<short> samples(static_cast<std::size_t>(seconds * info.samplerate));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<short>(8000 * std::sin(2 * std::numbers::pi * 330 * double(i) / info.samplerate));
  sf_write_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

namespace {

// Encoding the tones and running the packer is most of a sound test's
// set-up (many times more under a sanitizer), and most tests of a program
// ask for the same pack: each pack is made once per process and copied.
std::filesystem::path made_pack(const std::vector<std::string>& names, double seconds) {
  static const testsupport::temp_dir store{"kalvora-packs"};
  static std::map<std::pair<std::vector<std::string>, double>, std::filesystem::path> made;
  const auto key = std::pair{names, seconds};
  if (const auto found = made.find(key); found != made.end()) return found->second;
  const auto dir = store / std::to_string(made.size());
  const auto folder = dir / "sounds";
  std::filesystem::create_directories(folder);
  testsupport::write_sound_folder(folder, names, seconds);
  if (run_packer(folder, dir / "sounds.dat") != 0) throw std::runtime_error("packer failed");
  made.emplace(key, dir);
  return dir;
}

}  // namespace

std::filesystem::path make_open_pack(const std::filesystem::path& dir,
                                     const std::vector<std::string>& names, double seconds) {
  const auto made = made_pack(names, seconds);
  std::filesystem::create_directories(dir);
  std::filesystem::copy(made, dir,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  const auto pack = dir / "sounds.dat";
  set_sound_storage(pack.string());
  if (!set_sound_decryption_key(test_key)) throw std::runtime_error("pack did not open");
  return pack;
}

levels render_levels(int frames) {
  std::vector<float> buf(static_cast<std::size_t>(frames) * 2);
  if (!render_audio(buf.data(), frames)) throw std::runtime_error("no loopback device");
  levels l;
  for (int i = 0; i < frames; ++i) {
    l.left += buf[2 * i] * buf[2 * i];
    l.right += buf[2 * i + 1] * buf[2 * i + 1];
    l.peak = std::max({l.peak, std::fabs(double(buf[2 * i])), std::fabs(double(buf[2 * i + 1]))});
  }
  l.left = std::sqrt(l.left / frames);
  l.right = std::sqrt(l.right / frames);
  return l;
}

}  // namespace soundtest

namespace {

// Each test starts as a process would: no audio device open, nothing
// decoded, so a test that needs the loopback device gets it after one that
// opened the default device.
struct fresh_audio : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { close_audio(); }
};

[[maybe_unused]] const bool fresh_audio_installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new fresh_audio);
  return true;
}();

}  // namespace
