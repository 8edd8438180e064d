// Sound objects and the listener: the calls start-up, the menus and the
// rain fade make on them.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/sound/audio.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_cache.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

using namespace soundtest;
using namespace std::chrono_literals;

TEST(Sound, LoadPlayPauseStopClose) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"wind.ogg"});
  sound s;
  EXPECT_FALSE(s.play());  // nothing loaded yet
  ASSERT_TRUE(s.load("wind.ogg"));
  EXPECT_NE(s.player.source, 0u);
  s.player.alhrtf = false;
  s.player.stationary = true;
  s.volume = -100;
  ASSERT_TRUE(s.play_looped());
  EXPECT_TRUE(s.player.playing());
  EXPECT_TRUE(s.pause());
  EXPECT_TRUE(s.paused);
  EXPECT_FALSE(s.player.playing());
  EXPECT_TRUE(s.play_looped());  // resumes
  EXPECT_FALSE(s.paused);
  EXPECT_TRUE(s.stop());
  EXPECT_FALSE(s.player.playing());
  s.close();
  EXPECT_EQ(s.player.source, 0u);
  EXPECT_FALSE(s.loaded());
  EXPECT_FALSE(s.play());
}

// A name the pack does not hold is told once on stderr, however often the
// server asks for it: a step or an ambience the pack lacks plays every frame.
TEST(Sound, AMissingSoundIsToldOnceHoweverOftenItIsAskedFor) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"wind.ogg"});
  testing::internal::CaptureStderr();
  for (int i = 0; i < 150; ++i) {
    sound s;
    EXPECT_FALSE(s.load("told-once.ogg"));
  }
  const std::string told = testing::internal::GetCapturedStderr();
  std::size_t lines = 0;
  const std::string line = "cannot load \"told-once.ogg\"";
  for (std::size_t at = told.find(line); at != std::string::npos; at = told.find(line, at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << told;
}

TEST(Sound, VolumeAndPitchStayInTheirRanges) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"rain.ogg"});
  sound s;
  ASSERT_TRUE(s.load("rain.ogg"));
  s.volume = -50;
  for (int i = 0; i < 60; ++i) s.volume += 1;  // the rain fade-in steps
  EXPECT_EQ(float(s.volume), 0.0f);
  s.volume = -300;
  EXPECT_EQ(float(s.volume), -100.0f);
  s.pitch = 80;
  EXPECT_EQ(float(s.pitch), 80.0f);
  s.pitch = -5;
  EXPECT_GT(float(s.pitch), 0.0f);
  ALfloat al_pitch = 0;
  al.alGetSourcef(s.player.source, AL_PITCH, &al_pitch);
  EXPECT_GT(al_pitch, 0.0f);
  // Ten times the sound's own pitch at most.
  s.pitch = 5000;
  EXPECT_EQ(float(s.pitch), 1000.0f);
  al.alGetSourcef(s.player.source, AL_PITCH, &al_pitch);
  EXPECT_FLOAT_EQ(al_pitch, 10.0f);

  EXPECT_EQ(volume_to_gain(0), 1.0f);
  EXPECT_NEAR(volume_to_gain(-20), 0.1f, 1e-6);
  EXPECT_EQ(volume_to_gain(-100), 0.0f);
}

TEST(Sound, SecondLoadOfANameUsesTheCachedBuffer) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"shot.ogg"});
  sound a, b;
  ASSERT_TRUE(a.load("shot.ogg"));
  ASSERT_TRUE(b.load("shot.ogg"));
  ALint buf_a = 0, buf_b = 0;
  al.alGetSourcei(a.player.source, AL_BUFFER, &buf_a);
  al.alGetSourcei(b.player.source, AL_BUFFER, &buf_b);
  EXPECT_NE(buf_a, 0);
  EXPECT_EQ(buf_a, buf_b);
}

// A sound loaded again while it plays (the menu music changed, the rain
// turned to another) plays the new file from then on, not the old one.
TEST(Sound, ALoadWhilePlayingTakesTheNewSound) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"music1.ogg", "music2.ogg"});
  sound music, reference;
  ASSERT_TRUE(reference.load("music2.ogg"));
  ALint wanted = 0;
  al.alGetSourcei(reference.player.source, AL_BUFFER, &wanted);
  ASSERT_TRUE(music.load("music1.ogg"));
  ASSERT_TRUE(music.play_looped());
  ASSERT_TRUE(music.load("music2.ogg"));
  ASSERT_TRUE(music.play_looped());
  ALint bound = 0;
  al.alGetSourcei(music.player.source, AL_BUFFER, &bound);
  EXPECT_NE(wanted, 0);
  EXPECT_EQ(bound, wanted);
  EXPECT_TRUE(music.player.playing());
}

// A fade is heard getting quieter step by step, not at full volume until it
// stops, and ends in silence with the sound stopped.
TEST(Sound, Fade2RunsDownToSilenceAndStops) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"rain.ogg"});
  sound rain;
  ASSERT_TRUE(rain.load("rain.ogg"));
  ASSERT_TRUE(rain.play_looped());
  rain.volume = 0;
  float start_gain = 0;
  al.alGetSourcef(rain.player.source, AL_GAIN, &start_gain);
  std::thread fade([&] { rain.fade2(); });
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (float(rain.volume) > -20 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  float gain = start_gain;
  al.alGetSourcef(rain.player.source, AL_GAIN, &gain);
  fade.join();
  EXPECT_LT(gain, start_gain / 2) << "at full volume " << start_gain;
  EXPECT_EQ(float(rain.volume), -100.0f);
  EXPECT_FALSE(rain.player.playing());
}

TEST(Sound, CloseAndReloadWhileAFadeRuns) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"rainhome.ogg", "rainext.ogg"});
  sound rain;
  // A whole fade from the volume the rounds reach, timed in this run: a
  // fade that ends at once takes a small part of it on any machine, since
  // the whole one sleeps a hundred ticks that load only makes longer.
  ASSERT_TRUE(rain.load("rainhome.ogg"));
  ASSERT_TRUE(rain.play_looped());
  rain.volume = 0;
  const auto whole_from = std::chrono::steady_clock::now();
  rain.fade2();
  const auto whole_fade = std::chrono::steady_clock::now() - whole_from;
  ASSERT_EQ(float(rain.volume), -100.0f);
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(rain.load("rainhome.ogg"));
    ASSERT_TRUE(rain.play_looped());
    std::thread fade([&] { rain.fade2(); });
    // The frame keeps stepping the volume, then closes and reloads.
    for (int i = 0; i < 10; ++i) {
      rain.volume += 1;
      std::this_thread::sleep_for(2ms);
    }
    const auto t0 = std::chrono::steady_clock::now();
    if (round == 0) rain.close();
    if (round == 1) {
      ASSERT_TRUE(rain.load("rainext.ogg"));
    }
    if (round == 2) {
      ASSERT_TRUE(rain.play_looped());
    }
    const float after = rain.volume;
    fade.join();
    // The fade noticed and ended at once instead of fading what came next:
    // it left the volume alone, and took far less than a whole fade.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, whole_fade / 2) << round;
    EXPECT_EQ(float(rain.volume), after) << round;
    if (round == 1) {
      EXPECT_TRUE(rain.loaded());
    }
    if (round == 2) {
      EXPECT_TRUE(rain.player.playing());
    }
  }
}

TEST(Sound, BackgroundFadeOutlivesTheSoundObject) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"music.ogg"});
  {
    sound music;
    ASSERT_TRUE(music.load("music.ogg"));
    ASSERT_TRUE(music.play_looped());
    music.fade(false);
  }  // destroyed while the fade thread runs
  std::this_thread::sleep_for(50ms);
}

TEST(Listener, GainAndHrtfRoundTrip) {
  ASSERT_TRUE(open_audio());
  listener->_set_gain(0.7f);
  EXPECT_FLOAT_EQ(listener->_get_gain(), 0.7f);
  listener->_set_gain(1.1f);
  EXPECT_FLOAT_EQ(listener->_get_gain(), 1.1f);
  listener->_set_gain(1e-08f);
  EXPECT_FLOAT_EQ(listener->_get_gain(), 1e-08f);
  listener->_set_gain(-1.0f);  // refused
  EXPECT_FLOAT_EQ(listener->_get_gain(), 1e-08f);

  // Start-up replaces the listener; the new one starts at full gain.
  listener.reset();
  listener = std::make_unique<Listener>();
  EXPECT_FLOAT_EQ(listener->_get_gain(), 1.0f);
  for (int mode : {0, 1, 2}) {
    listener->hrtf = mode;
    EXPECT_EQ(int(listener->hrtf), mode);
  }
  listener->hrtf = 7;  // refused
  EXPECT_EQ(int(listener->hrtf), 2);
}

namespace {

// A WAV of `frames` frames in which channel c holds the constant (c + 1) * step.
void write_constant_wav(const std::filesystem::path& path, int channels, int frames, int step = 1000) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << path;
  std::vector<short> samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<short>((static_cast<int>(i % static_cast<std::size_t>(channels)) + 1) * step);
  sf_write_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

// Silence past the ten minutes of 48 kHz stereo one name may decode to;
// FLAC keeps the file small.
void write_overlong_flac(const std::filesystem::path& path) {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 8;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << path;
  const std::vector<short> second(48000 * 8, 0);
  for (int s = 0; s < 151; ++s) sf_write_short(f, second.data(), static_cast<sf_count_t>(second.size()));
  sf_close(f);
}

}  // namespace

// Files in the pack that are no sound OpenAL can play are each refused with
// their reason; the pack's other sounds still load and play.
TEST(Sound, FilesThatAreNoPlayableSoundAreRefusedAndTheRestPlays) {
  ASSERT_TRUE(open_audio_loopback());
  testsupport::temp_dir dir;
  const auto folder = dir.path() / "sounds";
  std::filesystem::create_directories(folder);
  testsupport::write_sound_folder(folder, {"good.ogg"}, 0.5);
  write_constant_wav(folder / "quad.wav", 4, 2205);
  write_constant_wav(folder / "mean.wav", 1, 2205, 2500);
  write_constant_wav(folder / "empty.wav", 2, 0);
  write_overlong_flac(folder / "long.flac");
  std::ofstream(folder / "text.ogg") << "this is no sound, only a line of text\n";
  ASSERT_EQ(run_packer(folder, dir.path() / "sounds.dat"), 0);
  set_sound_storage((dir.path() / "sounds.dat").string());
  ASSERT_TRUE(set_sound_decryption_key(test_key));

  const std::vector<std::pair<std::string, std::string>> refused = {
      {"text.ogg", "not a sound file ("},
      {"empty.wav", "sound holds no samples"},
      {"long.flac", "sound too long"},
  };
  for (const auto& [name, reason] : refused) {
    std::string error;
    EXPECT_EQ(cached_sound(name, error), nullptr) << name;
    EXPECT_TRUE(error.starts_with(reason)) << name << ": " << error;
    sound s;
    EXPECT_FALSE(s.load(name)) << name;
    EXPECT_FALSE(s.loaded()) << name;
    EXPECT_FALSE(s.play()) << name;
  }

  // More than two channels: mixed down to one, each frame the mean of its
  // channels, as long as it was.
  std::string error;
  const auto quad = cached_sound("quad.wav", error);
  ASSERT_NE(quad, nullptr) << error;
  EXPECT_EQ(quad->channels, 1);
  EXPECT_EQ(quad->frames, 2205);
  ALint al_channels = 0, al_bytes = 0;
  al.alGetBufferi(quad->buffer, AL_CHANNELS, &al_channels);
  al.alGetBufferi(quad->buffer, AL_SIZE, &al_bytes);
  EXPECT_EQ(al_channels, 1);
  EXPECT_EQ(al_bytes, 2205 * 2);
  // Heard as a mono sound of the mean, (1000 + 2000 + 3000 + 4000) / 4, is.
  auto heard = [](const std::string& name) {
    sound s;
    EXPECT_TRUE(s.load(name)) << name;
    s.player.stationary = true;
    s.player.alhrtf = false;
    EXPECT_TRUE(s.play_looped()) << name;
    render_levels(1024);
    return render_levels();
  };
  const levels mixed = heard("quad.wav"), mean = heard("mean.wav");
  EXPECT_GT(mean.peak, 0.0);
  EXPECT_NEAR(mixed.left, mean.left, 0.1 * mean.left);
  EXPECT_NEAR(mixed.right, mean.right, 0.1 * mean.right);

  sound good;
  ASSERT_TRUE(good.load("good.ogg"));
  EXPECT_TRUE(good.play());
  EXPECT_TRUE(good.player.playing());
}

namespace {

// While it lives, OpenAL makes no buffer (as when it has none left), and
// every buffer the sound layer deletes is noted.
struct no_buffer_left {
  static inline LPALGENBUFFERS real_gen = nullptr;
  static inline LPALDELETEBUFFERS real_delete = nullptr;
  static inline std::vector<ALuint> deleted;
  no_buffer_left() {
    deleted.clear();
    real_gen = al.alGenBuffers;
    real_delete = al.alDeleteBuffers;
    // A count below zero: OpenAL makes none and sets its error.
    al.alGenBuffers = [](ALsizei, ALuint* out) { real_gen(-1, out); };
    al.alDeleteBuffers = [](ALsizei n, const ALuint* ids) {
      deleted.insert(deleted.end(), ids, ids + n);
      real_delete(n, ids);
    };
  }
  ~no_buffer_left() {
    al.alGenBuffers = real_gen;
    al.alDeleteBuffers = real_delete;
  }
};

}  // namespace

// A sound OpenAL has no buffer for is refused with that reason, and the
// refusal deletes no buffer: any it named would be another sound's.
TEST(Sound, ASoundWithoutABufferIsRefusedAndTakesNoOtherSoundsBuffer) {
  ASSERT_TRUE(open_audio_loopback());
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"kept.ogg", "refused.ogg"});
  std::string error;
  const auto kept = cached_sound("kept.ogg", error);
  ASSERT_NE(kept, nullptr) << error;
  {
    no_buffer_left none;
    EXPECT_EQ(cached_sound("refused.ogg", error), nullptr);
    EXPECT_EQ(error, "OpenAL has no buffer left");
    EXPECT_EQ(no_buffer_left::deleted, std::vector<ALuint>{});
  }
  EXPECT_TRUE(al.alIsBuffer(kept->buffer));
  EXPECT_NE(cached_sound("refused.ogg", error), nullptr) << "once OpenAL has buffers again: " << error;
}

// A decoded sound's buffer goes with the last sound that holds it, on the
// device it was made on; once that device has closed, its number may name
// another buffer of the new device, which must stay.
TEST(Sound, ADecodedSoundsBufferGoesWithItOnItsOwnDeviceOnly) {
  ASSERT_TRUE(open_audio_loopback());
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"step.ogg"});
  std::string error;
  auto decoded = cached_sound("step.ogg", error);
  ASSERT_NE(decoded, nullptr) << error;
  const ALuint same_device = decoded->buffer;
  decoded = nullptr;
  forget_decoded_sounds();
  EXPECT_FALSE(al.alIsBuffer(same_device)) << "the buffer outlived its sound on its own device";

  decoded = cached_sound("step.ogg", error);
  ASSERT_NE(decoded, nullptr) << error;
  const ALuint old_device = decoded->buffer;
  close_audio();
  ASSERT_TRUE(open_audio_loopback());
  ALuint other = 0;
  al.alGenBuffers(1, &other);
  ASSERT_EQ(other, old_device);
  decoded = nullptr;
  EXPECT_TRUE(al.alIsBuffer(other)) << "the old device's sound deleted the new device's buffer";
  al.alDeleteBuffers(1, &other);
}
