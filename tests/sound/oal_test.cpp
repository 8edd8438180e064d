// OpenAL and EFX entry points and the device's configuration.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sound/audio.h"
#include "engine/sound/oal.h"
#include "engine/sound/quiet_probing.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_pool.h"
#include "engine/util/constants.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/own_process.h"
#include "tests/support/temp_dirs.h"

using namespace soundtest;

TEST(Oal, EffectSlotCanBeCreatedAndAttachedToASound) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"voice.ogg"});
  sound s;
  ASSERT_TRUE(s.load("voice.ogg"));
  al.alGetError();
  ALuint effect = 0, slot = 0;
  efx.alGenEffects(1, &effect);
  efx.alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
  efx.alEffectf(effect, AL_REVERB_DECAY_TIME, 2.5f);
  efx.alGenAuxiliaryEffectSlots(1, &slot);
  efx.alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
  al.alSource3i(s.player.source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), 0,
                AL_FILTER_NULL);
  ASSERT_EQ(al.alGetError(), AL_NO_ERROR);
  EXPECT_TRUE(efx.alIsEffect(effect));
  EXPECT_TRUE(efx.alIsAuxiliaryEffectSlot(slot));
  EXPECT_TRUE(s.play());
  s.close();
  efx.alDeleteAuxiliaryEffectSlots(1, &slot);
  efx.alDeleteEffects(1, &effect);
  EXPECT_EQ(al.alGetError(), AL_NO_ERROR);
}

// The configuration start-up writes lifts OpenAL Soft's limit of 64 effect
// slots, which the zone effects need; it only counts when named before the
// device opens.
TEST(Oal, ConfigurationNamedBeforeOpeningTakesEffect) {
  testsupport::temp_dir dir;
  const auto conf = dir / "alsoft.ini";
  testsupport::write_file(conf, "[General]\nsources=512\nslots=100000\n\n[decoder]\nhq-mode=true");
  // OpenAL Soft reads its configuration once per process: the check runs
  // in a process of its own, whatever the tests before it opened.
  testsupport::expect_in_own_process([&] {
    bool ok = set_openal_config(conf.string()) && open_audio();
    ok = ok && !set_openal_config(conf.string());  // too late now
    al.alGetError();
    std::vector<ALuint> slots(200);
    efx.alGenAuxiliaryEffectSlots(static_cast<ALsizei>(slots.size()), slots.data());
    return ok && al.alGetError() == AL_NO_ERROR;
  });
}

// On a machine without a sound device nothing is printed: neither OpenAL
// Soft's own account of the device it could not open nor a line for each
// sound; the one who opens the device tells the player.
TEST(Oal, WithoutADeviceNothingIsPrinted) {
  // OpenAL Soft reads its settings once per process: the check runs in a
  // process of its own.
  testsupport::expect_in_own_process(
      [] {
        testsupport::temp_dir dir;
        // A default device on a card no machine has, through ALSA only.
        const auto alsa_conf = dir / "asound.conf";
        testsupport::write_file(alsa_conf, "pcm.!default {\n  type hw\n  card 99\n}\n");
        setenv("ALSOFT_DRIVERS", "alsa", 1);
        setenv("ALSA_CONFIG_PATH", alsa_conf.c_str(), 1);
        unsetenv("ALSOFT_LOGLEVEL");
        set_sound_library_defaults();
        make_open_pack(dir.path(), {"a.ogg"});
        bool ok = !open_audio();
        SoundPool pool;
        for (int i = 0; i < 3; ++i) {
          sound s;
          ok = !s.load("a.ogg") && ok;
          pool.destroy_sound(pool.play_stationary("a.ogg", false));
        }
        std::fflush(stderr);
        return ok;
      },
      // Nothing at all on its stderr.
      "^$");
}

// Probing the capture and output devices never starts a JACK server nor
// reserves a device, and OpenAL Soft keeps its account of the devices to
// itself, unless the player's environment says otherwise: a value set
// there is kept.
TEST(Oal, SoundLibraryDefaultsKeepWhatTheEnvironmentSays) {
  const struct {
    const char* name;
    const char* fallback;
  } variables[] = {
      {"JACK_NO_START_SERVER", "1"},
      {"JACK_NO_AUDIO_RESERVATION", "1"},
      {"ALSOFT_LOGLEVEL", "0"},
  };
  // The environment is changed in a process of its own, with no thread
  // of the tests before it reading it.
  for (const auto& v : variables) {
    SCOPED_TRACE(v.name);
    testsupport::expect_in_own_process([&] {
      // Not set by the environment: the fallback.
      unsetenv(v.name);
      set_sound_library_defaults();
      const char* value = std::getenv(v.name);
      return value && std::string(value) == v.fallback;
    });
    testsupport::expect_in_own_process([&] {
      // Set by the player: kept.
      setenv(v.name, "player's own", 1);
      set_sound_library_defaults();
      const char* value = std::getenv(v.name);
      return value && std::string(value) == "player's own";
    });
  }
}

TEST(Oal, WithoutTheConfigurationSlotsRunOut) {
  ASSERT_TRUE(open_audio());
  al.alGetError();
  std::vector<ALuint> slots(200);
  efx.alGenAuxiliaryEffectSlots(static_cast<ALsizei>(slots.size()), slots.data());
  EXPECT_NE(al.alGetError(), AL_NO_ERROR);
}

// The output device the player chose opens when the machine lists it; a
// name it no longer lists falls back to the default device, so the game
// keeps its sound.
TEST(Oal, TheChosenSoundCardOpensAndAMissingOneFallsBackToTheDefault) {
  const std::vector<std::string> names = output_device_names();
  ASSERT_FALSE(names.empty());
  close_audio();
  constants::soundcard = names.back();
  EXPECT_TRUE(open_audio());
  EXPECT_EQ(audio_device_name(), names.back());
  close_audio();
  constants::soundcard = "no such sound card";
  EXPECT_TRUE(open_audio());
  EXPECT_NE(audio_device_name(), "");
  EXPECT_NE(audio_device_name(), "no such sound card");
  close_audio();
  constants::soundcard.reset();
}

// However many sources the device allows, the layer's sounds hold at most
// 256 at once (more started in one batch make OpenAL Soft's mixer fall
// behind); the next sound is refused its source.
TEST(Oal, SoundsGetAtMost256SourcesWhateverTheDeviceAllows) {
  testsupport::temp_dir dir;
  const auto conf = dir / "alsoft.ini";
  testsupport::write_file(conf, "[General]\nsources=1024\n");
  // The device's number of sources is read once per process.
  testsupport::expect_in_own_process([&] {
    const bool ok = set_openal_config(conf.string()) && open_audio_loopback();
    ALCint mono = 0;
    alcGetIntegerv(alcGetContextsDevice(alcGetCurrentContext()), ALC_MONO_SOURCES, 1, &mono);
    make_open_pack(dir.path(), {"a.ogg"});
    std::vector<std::unique_ptr<sound>> held;
    testing::internal::CaptureStderr();
    while (held.size() < 1000) {
      auto s = std::make_unique<sound>();
      if (!s->load("a.ogg")) break;
      held.push_back(std::move(s));
    }
    testing::internal::GetCapturedStderr();
    std::fprintf(stderr, "the device allows %d mono sources; the sounds got %zu\n", mono, held.size());
    return ok && mono > 300 && held.size() == 256;
  });
}

// Before anything sets it, HRTF is left to OpenAL Soft (mode 2), which a
// new listener reports; a loopback device mixes with plain panning (mode
// 0) unless the listener asks for HRTF.
TEST(Oal, HrtfStartsLeftToOpenAlAndOffOnALoopbackDevice) {
  testsupport::expect_in_own_process([] {
    const int before = Listener().hrtf;
    const bool opened = open_audio();
    const int opened_mode = Listener().hrtf;
    std::fprintf(stderr, "before the device %d, with it %d\n", before, opened_mode);
    return before == 2 && opened && opened_mode == 2;
  });
  testsupport::expect_in_own_process([] {
    const bool opened = open_audio_loopback();
    const int mode = Listener().hrtf;
    std::fprintf(stderr, "on the loopback device %d\n", mode);
    return opened && mode == 0;
  });
}

// What the listener asks for is what the device mixes with: on is on, off
// is off, whatever OpenAL Soft would choose for the output by itself.
TEST(Oal, TheListenersHrtfChoiceIsTheDevices) {
  testsupport::expect_in_own_process([] {
    if (!open_audio_loopback()) return false;
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    if (!alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) {
      std::fprintf(stderr, "this OpenAL has no HRTF choice\n");
      return false;
    }
    bool ok = true;
    for (const auto& [mode, expected] : {std::pair{1, ALC_TRUE}, std::pair{0, ALC_FALSE}, std::pair{1, ALC_TRUE}}) {
      Listener().hrtf = mode;
      ALCint on = -1, status = -1;
      alcGetIntegerv(device, ALC_HRTF_SOFT, 1, &on);
      alcGetIntegerv(device, ALC_HRTF_STATUS_SOFT, 1, &status);
      std::fprintf(stderr, "mode %d: HRTF %d, status 0x%x\n", mode, on, status);
      ok = ok && on == expected;
    }
    return ok;
  });
}
