// Sound pools: the items callers keep, and how sounds leave a pool.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "engine/sound/audio.h"
#include "engine/sound/oal.h"
#include "engine/sound/sound_pool.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

using namespace soundtest;

TEST(SoundPool, DestroyedItemStaysValid) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"fallingwithoutparachute.ogg", "beep.ogg"});
  SoundPool p;
  auto falling = p.play_stationary("fallingwithoutparachute.ogg", true);
  auto other = p.play_3d("beep.ogg", 0, 0, 0, 3, 0, 0, calculate_theta(0), true);
  ASSERT_TRUE(p.sound_is_playing(falling));
  EXPECT_TRUE(p.destroy_sound(falling));
  EXPECT_FALSE(p.sound_is_playing(falling));
  EXPECT_EQ(falling->filename, "fallingwithoutparachute.ogg");
  EXPECT_EQ(p.items.size(), 1u);
  EXPECT_EQ(p.items.front(), other);
  // Whatever a caller still does with it is harmless.
  EXPECT_FALSE(p.destroy_sound(falling));
  EXPECT_FALSE(p.pause_sound(falling));
  EXPECT_FALSE(p.resume_sound(falling));
  EXPECT_FALSE(p.update_sound_range_3d(falling, 0, 1, 0, 1, 0, 1, 0));
  falling->handle->volume = -1;
  EXPECT_FALSE(p.destroy_sound(nullptr));
  EXPECT_FALSE(p.sound_is_playing(nullptr));
  EXPECT_TRUE(p.sound_is_playing(other));
}

TEST(SoundPool, DestroyAllEmptiesItemsAndStopsEverything) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"a.ogg", "b.ogg"});
  SoundPool p;
  std::vector<pool_item> kept;
  for (int i = 0; i < 5; ++i) kept.push_back(p.play_3d("a.ogg", 0, 0, 0, i, 2, 0, 0, true));
  kept.push_back(p.play_stationary("b.ogg", true));
  kept.push_back(p.play_stationary_extended("b.ogg", false, 0, 0, 0, 130, false, false));
  EXPECT_EQ(p.items.size(), 7u);
  p.destroy_all();
  EXPECT_TRUE(p.items.empty());
  for (const auto& item : kept) EXPECT_FALSE(p.sound_is_playing(item));
  // The pool is reused for the next match.
  EXPECT_TRUE(p.sound_is_playing(p.play_stationary("a.ogg", false)));
}

TEST(SoundPool, PauseAndResume) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"parachuteloop.ogg"});
  SoundPool p;
  auto item = p.play_stationary("parachuteloop.ogg", true);
  EXPECT_TRUE(p.pause_sound(item));
  EXPECT_TRUE(item->paused);
  EXPECT_FALSE(p.sound_is_playing(item));
  EXPECT_EQ(p.items.size(), 1u);
  EXPECT_TRUE(p.resume_sound(item));
  EXPECT_FALSE(item->paused);
  EXPECT_TRUE(p.sound_is_playing(item));
}

TEST(SoundPool, FinishedOneShotsLeaveTheirPool) {
  ASSERT_TRUE(open_audio_loopback());
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"short.ogg", "loop.ogg"}, 0.1);
  SoundPool p;
  auto once = p.play_stationary("short.ogg", false);
  auto kept = p.play_stationary("short.ogg", false, true);
  auto paused = p.play_3d("short.ogg", 0, 0, 0, 1, 0, 0, 0, false);
  auto loop = p.play_stationary("loop.ogg", true);
  p.pause_sound(paused);
  render_levels(44100);  // one second of mixing: the short ones end
  EXPECT_FALSE(p.sound_is_playing(once));
  p.update_listener_3d(0, 0, 0, 0);
  EXPECT_EQ(p.items, (std::vector<pool_item>{kept, paused, loop}));
  EXPECT_EQ(once->filename, "short.ogg");
  EXPECT_TRUE(p.sound_is_playing(loop));
}

TEST(SoundPool, ExtendedFormsTakeTheirPitchAndVolume) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"misc128.ogg"});
  SoundPool pingpool;
  auto item = pingpool.play_extended_3d("misc128.ogg", -3, 0, 0, 0, 0, 0, calculate_theta(0), 0, 0,
                                        0, 0, 0, 0, false, 0.0, 0.0, 0.0, 80.0, false);
  EXPECT_TRUE(pingpool.sound_is_playing(item));
  EXPECT_EQ(item->start_pitch, 80.0f);
  EXPECT_EQ(float(item->handle->pitch), 80.0f);
  auto quiet = pingpool.play_stationary_extended("misc128.ogg", false, 0, 0, -30, 130, false, false);
  EXPECT_EQ(float(quiet->handle->volume), -30.0f);
  EXPECT_EQ(quiet->start_pitch, 130.0f);
}

namespace {

// Counts the OpenAL calls the sound layer makes while it lives, by putting
// counting shims in front of the entry points a start may use.
struct al_call_count {
  static inline std::map<std::string, int> calls;
#define KALVORA_COUNTED(type, name)                                          \
  static inline type real_##name = nullptr;                                  \
  static auto counted_##name() {                                             \
    return [](auto... a) { ++calls[#name]; return real_##name(a...); };     \
  }
  KALVORA_COUNTED(LPALGETSOURCEI, alGetSourcei)
  KALVORA_COUNTED(LPALSOURCEI, alSourcei)
  KALVORA_COUNTED(LPALSOURCEF, alSourcef)
  KALVORA_COUNTED(LPALSOURCE3F, alSource3f)
  KALVORA_COUNTED(LPALGENSOURCES, alGenSources)
  KALVORA_COUNTED(LPALSOURCEPLAY, alSourcePlay)
  KALVORA_COUNTED(LPALSOURCESTOP, alSourceStop)
  KALVORA_COUNTED(LPALSOURCEREWIND, alSourceRewind)
  KALVORA_COUNTED(LPALGETERROR, alGetError)
#undef KALVORA_COUNTED

  al_call_count() {
    calls.clear();
#define KALVORA_SWAP(name)  \
  real_##name = al.name;    \
  al.name = counted_##name();
    KALVORA_SWAP(alGetSourcei) KALVORA_SWAP(alSourcei) KALVORA_SWAP(alSourcef) KALVORA_SWAP(alSource3f)
    KALVORA_SWAP(alGenSources) KALVORA_SWAP(alSourcePlay) KALVORA_SWAP(alSourceStop)
    KALVORA_SWAP(alSourceRewind) KALVORA_SWAP(alGetError)
#undef KALVORA_SWAP
  }
  ~al_call_count() {
    al.alGetSourcei = real_alGetSourcei;
    al.alSourcei = real_alSourcei;
    al.alSourcef = real_alSourcef;
    al.alSource3f = real_alSource3f;
    al.alGenSources = real_alGenSources;
    al.alSourcePlay = real_alSourcePlay;
    al.alSourceStop = real_alSourceStop;
    al.alSourceRewind = real_alSourceRewind;
    al.alGetError = real_alGetError;
  }
  static int total() {
    int n = 0;
    for (const auto& [name, count] : calls) n += count;
    return n;
  }
};

}  // namespace

// A start of a decoded sound among many live ones asks OpenAL about none of
// them and makes about the calls a bare new-source-and-play makes: a
// source, its buffer, its place and roll-off, play.
TEST(SoundPool, CachedStartMakesOnlyTheCallsItNeeds) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"step.ogg"}, 5.0);
  SoundPool p;
  for (int i = 0; i < 128; ++i) p.play_3d("step.ogg", 0, 0, 0, i % 16, i / 16, 0, 0.5, false);
  ASSERT_EQ(p.items.size(), 128u);
  std::string listing;
  {
    al_call_count count;
    p.play_3d("step.ogg", 0, 0, 0, 4, 3, 0, 0.5, false);
    for (const auto& [name, n] : al_call_count::calls) listing += name + " " + std::to_string(n) + "; ";
    EXPECT_EQ(al_call_count::calls["alGetSourcei"], 0) << listing;
    EXPECT_LE(al_call_count::total(), 7) << listing;
  }
  // Stationary starts are as lean, and sounds placed apart still sound apart.
  {
    al_call_count count;
    p.play_stationary("step.ogg", false);
    EXPECT_LE(al_call_count::total(), 7);
  }
  EXPECT_EQ(p.items.size(), 130u);
  // On the source of a sound let go of, the same sound again is only placed
  // and played: the source, its buffer and its roll-off are there already.
  p.destroy_sound(p.play_3d("step.ogg", 0, 0, 0, 4, 3, 0, 0.5, false));
  {
    al_call_count count;
    p.play_3d("step.ogg", 0, 0, 0, 5, 3, 0, 0.5, false);
    EXPECT_EQ(al_call_count::calls, (std::map<std::string, int>{{"alSource3f", 1}, {"alSourcePlay", 1}}));
  }
}

namespace {

// What an OpenAL source holds that a listener could hear.
struct source_snapshot {
  ALint buffer = 0, looping = 0, direct = 0, state = 0, offset = 0;
  bool spatialized = false;
  ALfloat gain = 0, pitch = 0, rolloff = 0, reference = 0, x = 0, y = 0, z = 0;
  friend bool operator==(const source_snapshot&, const source_snapshot&) = default;
  friend std::ostream& operator<<(std::ostream& os, const source_snapshot& s) {
    return os << "buffer " << s.buffer << " looping " << s.looping << " direct " << s.direct << " state "
              << s.state << " offset " << s.offset << " spatialized " << s.spatialized << " gain " << s.gain
              << " pitch " << s.pitch << " rolloff " << s.rolloff << " reference " << s.reference << " at "
              << s.x << "," << s.y << "," << s.z;
  }
};

source_snapshot snapshot(const pool_item& item) {
  const ALuint src = item->handle->player.source;
  source_snapshot s;
  ALint spatialize = 0;
  al.alGetSourcei(src, AL_BUFFER, &s.buffer);
  al.alGetSourcei(src, AL_LOOPING, &s.looping);
  al.alGetSourcei(src, AL_DIRECT_CHANNELS_SOFT, &s.direct);
  al.alGetSourcei(src, AL_SOURCE_STATE, &s.state);
  al.alGetSourcei(src, AL_SAMPLE_OFFSET, &s.offset);
  // Left to OpenAL or on: the same for a mono sound.
  al.alGetSourcei(src, AL_SOURCE_SPATIALIZE_SOFT, &spatialize);
  s.spatialized = spatialize != AL_FALSE;
  al.alGetSourcef(src, AL_GAIN, &s.gain);
  al.alGetSourcef(src, AL_PITCH, &s.pitch);
  al.alGetSourcef(src, AL_ROLLOFF_FACTOR, &s.rolloff);
  al.alGetSourcef(src, AL_REFERENCE_DISTANCE, &s.reference);
  al.alGetSource3f(src, AL_POSITION, &s.x, &s.y, &s.z);
  return s;
}

}  // namespace

// A sound started on the source another sound left behind is the sound a
// fresh source would give: nothing of the last one (its name, volume,
// pitch, looping, pan, start offset, pause or direct output) stays.
TEST(SoundPool, ASourceLetGoOfServesTheNextSoundAsNew) {
  ASSERT_TRUE(open_audio_loopback());
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"step.ogg", "engine.ogg", "blip.ogg"}, 0.5);
  struct earlier {
    const char* what;
    std::function<pool_item(SoundPool&)> play;
    bool destroy;  // else it plays to its end
  };
  const earlier cases[] = {
      {"another name, stationary, looped, quiet, high, panned, from 300 ms",
       [](SoundPool& p) { return p.play_stationary_extended("engine.ogg", true, 300, 50, -30, 130); }, true},
      {"the same name, distant, paused",
       [](SoundPool& p) {
         auto item = p.play_3d("step.ogg", 0, 0, 0, 9, 9, 0, 1.0, false, false, true);
         p.pause_sound(item);
         return item;
       },
       true},
      {"a sound without the listener's renderer, its volume and pitch set by its holder",
       [](SoundPool& p) {
         auto item = p.play_stationary("engine.ogg", false);
         item->handle->player.alhrtf = false;
         item->handle->play();
         item->handle->volume = -12;
         item->handle->pitch = 80;
         return item;
       },
       true},
      {"a short sound played to its end, pitched low",
       [](SoundPool& p) {
         return p.play_extended_3d("blip.ogg", 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 50);
       },
       false},
  };
  SoundPool fresh;
  const source_snapshot expected = snapshot(fresh.play_3d("step.ogg", 0, 0, 0, 4, 3, 0, 0.5, false));
  EXPECT_EQ(expected.state, AL_PLAYING);
  for (const auto& c : cases) {
    SoundPool p;
    auto item = c.play(p);
    const ALuint source = item->handle->player.source;
    ASSERT_NE(source, 0u) << c.what;
    if (c.destroy) {
      p.destroy_sound(item);
    } else {
      render_levels(44100 * 2);  // two seconds at half speed: it has ended
      p.update_listener_3d(0, 0, 0, 0);
      ASSERT_TRUE(p.items.empty()) << c.what;
    }
    auto next = p.play_3d("step.ogg", 0, 0, 0, 4, 3, 0, 0.5, false);
    EXPECT_EQ(next->handle->player.source, source) << c.what;
    EXPECT_EQ(snapshot(next), expected) << c.what;
    // The sound that left keeps nothing of its old source.
    EXPECT_FALSE(item->handle->loaded()) << c.what;
    EXPECT_EQ(item->handle->player.source, 0u) << c.what;
  }
}

// The extents a server gives a placed sound that are negative or not
// finite count as none: the sound is heard from its point, not from a box
// turned inside out or without end.
TEST(SoundPool, ExtentsThatAreNoSizeCountAsNone) {
  ASSERT_TRUE(open_audio_loopback());
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"engine.ogg"}, 0.5);
  SoundPool at_its_point;
  const source_snapshot point = snapshot(at_its_point.play_3d("engine.ogg", 0, 0, 0, 4, 3, 1, 0, true));
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {-5.0, inf, -inf, std::nan("")}) {
    SoundPool p;
    const pool_item item = p.play_extended_3d("engine.ogg", 0, 0, 0, 4, 3, 1, 0, bad, bad, bad, bad, bad, bad, true);
    EXPECT_EQ(snapshot(item), point) << bad;
    ASSERT_TRUE(p.update_sound_range_3d(item, bad, bad, bad, bad, bad, bad, 0));
    EXPECT_EQ(snapshot(item), point) << "updated to " << bad;
  }
}

// A sound not placed in the world comes from straight ahead, unless its pan
// turns it: by up to a quarter circle to either side.
TEST(SoundPool, AStationarySoundComesFromWhereItsPanTurnsIt) {
  ASSERT_TRUE(open_audio_loopback());
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"engine.ogg"}, 0.5);
  const double half = std::sqrt(0.5);
  struct pan_case {
    const char* what;
    std::function<pool_item(SoundPool&)> play;
    float x, z;
  };
  const pan_case cases[] = {
      {"no pan given", [](SoundPool& p) { return p.play_stationary("engine.ogg", true); }, 0, 0},
      {"pan 0", [](SoundPool& p) { return p.play_stationary_extended("engine.ogg", true, 0, 0); }, 0, 0},
      {"pan 100", [](SoundPool& p) { return p.play_stationary_extended("engine.ogg", true, 0, 100); }, 1, 0},
      {"pan -50", [](SoundPool& p) { return p.play_stationary_extended("engine.ogg", true, 0, -50); },
       static_cast<float>(-half), static_cast<float>(-half)},
  };
  for (const auto& c : cases) {
    SoundPool p;  // its first item: nothing left from an earlier sound
    const source_snapshot s = snapshot(c.play(p));
    EXPECT_EQ(s.state, AL_PLAYING) << c.what;
    EXPECT_NEAR(s.x, c.x, 1e-5) << c.what;
    EXPECT_EQ(s.y, 0.0f) << c.what;
    EXPECT_NEAR(s.z, c.z, 1e-5) << c.what;
  }
}

// Finished one-shots still leave the pool without a full scan: each is
// looked at once it should have ended.
TEST(SoundPool, FinishedOneShotsLeaveOnLaterStarts) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"short.ogg", "long.ogg"}, 0.05);
  SoundPool p;
  for (int i = 0; i < 20; ++i) p.play_stationary("short.ogg", false);
  auto kept = p.play_stationary("short.ogg", false, true);
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (p.items.size() > 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    p.destroy_sound(p.play_stationary("short.ogg", false));
  }
  EXPECT_EQ(p.items.size(), 1u);
  EXPECT_EQ(p.items.front(), kept);
}

// An item the pool let go of comes back for a later start only once no one
// holds it, and then as new: nothing of its last sound stays with it.
TEST(SoundPool, LetGoItemsComeBackOnlyWhenFree) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"step.ogg", "loop.ogg"}, 2.0);
  SoundPool p;
  auto held = p.play_3d("step.ogg", 0, 0, 0, 3, 0, 0, 0, false, false, true);
  EXPECT_TRUE(p.destroy_sound(held));
  auto other = p.play_3d("step.ogg", 0, 0, 0, 3, 0, 0, 0, false);
  EXPECT_NE(other, held);
  EXPECT_TRUE(held->destroyed);
  EXPECT_FALSE(held->handle->loaded());
  EXPECT_TRUE(p.sound_is_playing(other));

  auto freed = p.play_3d("step.ogg", 0, 0, 0, 3, 0, 0, 0, false, true, true);
  freed->handle->player.alhrtf = false;
  freed->handle->volume = -30;
  const sound_pool_item* const freed_address = freed.get();
  EXPECT_TRUE(p.destroy_sound(freed));
  freed.reset();
  auto reused = p.play_stationary("loop.ogg", true);
  ASSERT_EQ(reused.get(), freed_address);
  EXPECT_FALSE(reused->destroyed);
  EXPECT_FALSE(reused->placed_3d);
  EXPECT_FALSE(reused->distant);
  EXPECT_FALSE(reused->persistent);
  EXPECT_TRUE(reused->looping);
  EXPECT_EQ(reused->filename, "loop.ogg");
  EXPECT_TRUE(reused->handle->player.alhrtf);
  EXPECT_TRUE(reused->handle->player.stationary);
  EXPECT_EQ(float(reused->handle->volume), 0.0f);
  EXPECT_TRUE(p.sound_is_playing(reused));
  EXPECT_EQ(p.items.size(), 2u);
}

// Sources let go of are kept up to a bound, and gone with destroy_all (the
// match reset) or the pool itself: a pool holds no source for long that no
// sound uses.
TEST(SoundPool, SourcesLetGoOfAreKeptBoundedAndFreedWithThePool) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"step.ogg"}, 2.0);
  auto alive = [](const std::vector<ALuint>& sources) {
    return std::count_if(sources.begin(), sources.end(), [](ALuint s) { return al.alIsSource(s) == AL_TRUE; });
  };
  std::vector<ALuint> sources;
  ALuint last_source = 0;
  {
    SoundPool p;
    std::vector<pool_item> started;
    for (int i = 0; i < 100; ++i) {
      started.push_back(p.play_3d("step.ogg", 0, 0, 0, i, 0, 0, 0, false));
      sources.push_back(started.back()->handle->player.source);
    }
    for (const auto& item : started) p.destroy_sound(item);
    EXPECT_EQ(alive(sources), 64);
    // Reused, not made anew, while kept ones last.
    const ALuint reused = p.play_3d("step.ogg", 0, 0, 0, 1, 0, 0, 0, false)->handle->player.source;
    EXPECT_NE(std::find(sources.begin(), sources.end(), reused), sources.end());
    p.destroy_all();
    EXPECT_EQ(alive(sources), 0);
    auto last = p.play_3d("step.ogg", 0, 0, 0, 1, 0, 0, 0, false);
    last_source = last->handle->player.source;
    p.destroy_sound(last);
    EXPECT_TRUE(al.alIsSource(last_source));
  }
  EXPECT_FALSE(al.alIsSource(last_source));
}

// A source kept from a device since closed is never touched again: its
// number may name another source of the new device, and the buffer it held
// is forgotten without deleting what the number names now.
TEST(SoundPool, KeptSourcesOfAClosedDeviceAreForgotten) {
  ASSERT_TRUE(open_audio_loopback());
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"step.ogg"}, 1.0);
  SoundPool p;
  auto old = p.play_3d("step.ogg", 0, 0, 0, 4, 0, 0, 0, false);
  const ALuint old_source = old->handle->player.source;
  p.destroy_sound(old);

  close_audio();
  ASSERT_TRUE(open_audio_loopback());
  make_open_pack(dir.path(), {"step.ogg"}, 1.0);
  // Someone else's source and buffer on the new device, under the old
  // numbers.
  ALuint other = 0, other_buffer = 0;
  al.alGenSources(1, &other);
  al.alGenBuffers(1, &other_buffer);
  const short samples[64] = {};
  al.alBufferData(other_buffer, AL_FORMAT_MONO16, samples, sizeof samples, 44100);
  al.alSourcei(other, AL_BUFFER, static_cast<ALint>(other_buffer));
  ASSERT_EQ(other, old_source);

  auto next = p.play_3d("step.ogg", 0, 0, 0, 4, 0, 0, 0, false);
  EXPECT_TRUE(p.sound_is_playing(next));
  EXPECT_NE(next->handle->player.source, other);
  ALint state = 0, bound = 0;
  al.alGetSourcei(other, AL_SOURCE_STATE, &state);
  al.alGetSourcei(other, AL_BUFFER, &bound);
  EXPECT_EQ(state, AL_INITIAL);
  EXPECT_EQ(static_cast<ALuint>(bound), other_buffer);
  p.destroy_all();
  EXPECT_TRUE(al.alIsSource(other));
  EXPECT_TRUE(al.alIsBuffer(other_buffer));
  al.alDeleteSources(1, &other);
  al.alDeleteBuffers(1, &other_buffer);
}

// With every source the layer may take in use, a new sound takes the source
// of a one-shot placed in 3-D: one that has finished first, however near,
// then the farthest. Loops, cues not placed in 3-D and the sources
// reserved for others are never touched.
TEST(SoundPool, NewSoundsTakeTheSourcesOfOneShotsWhenNoneIsLeft) {
  ASSERT_TRUE(open_audio_loopback());
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"step.ogg", "cue.ogg", "loop.ogg"}, 3.0);
  ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
  ALCint mono = 0, stereo = 0;
  alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
  alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
  const int limit = mono + stereo;
  ASSERT_GT(limit, 32);
  reserve_sources(2);
  {
    SoundPool p;
    auto far_loop = p.play_3d("loop.ogg", 0, 0, 0, 10000, 0, 0, 0, true);
    auto cue_loop = p.play_stationary("loop.ogg", true);
    auto cue = p.play_stationary("cue.ogg", false);
    // The mix never moves on a loopback device unless rendered: every
    // one-shot plays until the test stops it. Each new one is nearer.
    std::vector<pool_item> shots;
    for (int i = 0; i < limit; ++i) {
      shots.push_back(p.play_3d("step.ogg", 0, 0, 0, limit + 10 - i, 0, 0, 0, false));
      if (i == 9) shots[9]->handle->stop();  // the nearest so far, finished
    }
    EXPECT_TRUE(shots[9]->destroyed) << "the finished one goes first";
    EXPECT_TRUE(shots[0]->destroyed) << "then the farthest";
    EXPECT_FALSE(shots[10]->destroyed) << "not more than needed";
    for (int i = limit - 20; i < limit; ++i) EXPECT_TRUE(p.sound_is_playing(shots[i])) << i;
    for (const auto& kept : {far_loop, cue_loop, cue}) EXPECT_TRUE(p.sound_is_playing(kept));
    EXPECT_TRUE(p.sound_is_playing(p.play_stationary("cue.ogg", false)));
    // The reserved pair is still there for whoever reserved it.
    ALuint others[2] = {};
    al.alGenSources(2, others);
    EXPECT_NE(others[0], 0u);
    EXPECT_NE(others[1], 0u);
    al.alDeleteSources(2, others);
    al.alGetError();
  }
  reserve_sources(0);
}

namespace {

// The pool's one-shots placed in 3-D: the ones a bound counts.
std::vector<pool_item> one_shots_3d(const SoundPool& p) {
  std::vector<pool_item> out;
  for (const auto& item : p.items)
    if (item->placed_3d && !item->looping && !item->persistent && !item->paused) out.push_back(item);
  return out;
}

// Ranks the pool's loops until what the last change asked for is done.
void settle_loops(SoundPool& p) {
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  do p.keep_loops_within_budget();
  while (p.loops_settling() && std::chrono::steady_clock::now() < deadline);
}

// A pool that holds its loops to one real source, with the loops `names`
// in a pack.
struct one_source_pool {
  explicit one_source_pool(const std::vector<std::string>& names) {
    make_open_pack(dir.path(), names, 10.0);
    p.max_real_loops = 1;
  }
  testsupport::temp_dir dir;
  SoundPool p;
};

}  // namespace

// A burst of one-shots placed in 3-D beyond the pool's bound keeps that
// many playing, the newest (at one distance the oldest give way), on as
// many sources, without asking OpenAL about the sounds it passes over.
// Loops, persistent and paused sounds and cues not placed in 3-D are never
// taken and do not count.
TEST(SoundPool, ABurstBeyondTheBoundKeepsTheNewestOneShots) {
  ASSERT_TRUE(open_audio_loopback());
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"step.ogg", "cue.ogg", "loop.ogg"}, 3.0);
  constexpr std::size_t bound = 8;
  constexpr int burst = 100;
  SoundPool p;
  p.max_one_shots_3d = bound;
  // The mix never moves on a loopback device unless rendered: every
  // one-shot plays until the pool takes it.
  auto far_loop = p.play_3d("loop.ogg", 0, 0, 0, 10000, 0, 0, 0, true);
  auto far_kept = p.play_3d("step.ogg", 0, 0, 0, 9000, 0, 0, 0, false, true);
  auto far_paused = p.play_3d("step.ogg", 0, 0, 0, 8000, 0, 0, 0, false);
  ASSERT_TRUE(p.pause_sound(far_paused));
  auto cue = p.play_stationary("cue.ogg", false);
  auto cue_loop = p.play_stationary("cue.ogg", true);
  std::vector<pool_item> shots;
  std::set<ALuint> sources;
  int state_queries = 0;
  {
    al_call_count count;
    for (int i = 0; i < burst; ++i) {
      shots.push_back(p.play_3d("step.ogg", 0, 0, 0, 3, 0, 0, 0, false));
      sources.insert(shots.back()->handle->player.source);
    }
    state_queries = al_call_count::calls["alGetSourcei"];
  }
  EXPECT_EQ(one_shots_3d(p).size(), bound);
  for (int i = 0; i < burst; ++i) {
    if (i < burst - static_cast<int>(bound))
      EXPECT_TRUE(shots[i]->destroyed) << i;
    else
      EXPECT_TRUE(p.sound_is_playing(shots[i])) << i;
  }
  EXPECT_LE(sources.size(), bound);
  EXPECT_LT(state_queries, burst);
  for (const auto& kept : {far_loop, far_kept, cue, cue_loop}) {
    EXPECT_TRUE(p.sound_is_playing(kept)) << kept->filename;
    EXPECT_NE(std::find(p.items.begin(), p.items.end(), kept), p.items.end()) << kept->filename;
  }
  EXPECT_FALSE(far_paused->destroyed);
  EXPECT_TRUE(far_paused->paused);
  EXPECT_TRUE(p.resume_sound(far_paused));
  p.destroy_all();
}

// Beyond the bound the one-shot that should have ended by now goes first,
// however near, then the farthest, whatever its age.
TEST(SoundPool, ABoundTakesTheEndedThenTheFarthest) {
  ASSERT_TRUE(open_audio_loopback());
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"step.ogg"}, 1.0);
  SoundPool p;
  p.max_one_shots_3d = 4;
  auto at = [&p](double distance) { return p.play_3d("step.ogg", 0, 0, 0, 0, distance, 0, 0, false); };
  auto d10 = at(10), d50 = at(50), d20 = at(20), d30 = at(30);
  auto d5 = at(5);
  EXPECT_TRUE(d50->destroyed);
  EXPECT_EQ(one_shots_3d(p), (std::vector<pool_item>{d10, d20, d30, d5}));
  // At ten times the pitch the second lasts a tenth of one; on a loopback
  // device that is not rendered OpenAL still has it playing after that.
  auto quick_at = [&p](double distance) {
    return p.play_extended_3d("step.ogg", 0, 0, 0, 0, distance, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 1000);
  };
  auto wait_past_end = [](const pool_item& item) {
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (std::chrono::steady_clock::now() < item->ends_at + std::chrono::milliseconds(50) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  auto quick = quick_at(1);
  EXPECT_TRUE(d30->destroyed);
  wait_past_end(quick);
  ASSERT_TRUE(p.sound_is_playing(quick));
  auto d2 = at(2);
  EXPECT_TRUE(quick->destroyed) << "the one that should have ended, though nearest";
  EXPECT_EQ(one_shots_3d(p), (std::vector<pool_item>{d10, d20, d5, d2}));
  for (const auto& item : one_shots_3d(p)) EXPECT_TRUE(p.sound_is_playing(item));
  // Of two that should have ended, the older goes: the one furthest past
  // its end is the surest to be silent (a late mixer may still be playing
  // the tail of the newer one).
  auto older = quick_at(1), newer = quick_at(1);
  EXPECT_EQ(one_shots_3d(p), (std::vector<pool_item>{d5, d2, older, newer}));
  wait_past_end(newer);
  ASSERT_TRUE(p.sound_is_playing(older));
  ASSERT_TRUE(p.sound_is_playing(newer));
  auto d3 = at(3);
  EXPECT_TRUE(older->destroyed);
  EXPECT_EQ(one_shots_3d(p), (std::vector<pool_item>{d5, d2, newer, d3}));
}

// A pool that holds its loops to one real source: the nearer loop plays,
// the other waits without a source; when the listener moves to the other,
// that one comes in at the point its loop has reached since it began, as
// if it had played all along, and the first gives its source up.
TEST(SoundPool, ALoopThatComesInStartsWhereItsLoopHasGot) {
  ASSERT_TRUE(open_audio_loopback());
  one_source_pool pool({"near.ogg", "far.ogg"});
  SoundPool& p = pool.p;
  using clock = std::chrono::steady_clock;
  auto near = p.play_budgeted_loop_3d("near.ogg", 0, 0, 0, 1, 0, 0, 0, {0, 0, 0, 0, 0, 0}, 0);
  const auto before_far = clock::now();
  auto far = p.play_budgeted_loop_3d("far.ogg", 0, 0, 0, 50, 0, 0, 0, {0, 0, 0, 0, 0, 0}, 0);
  const auto after_far = clock::now();
  p.keep_loops_within_budget();
  EXPECT_TRUE(p.sound_is_playing(near));
  EXPECT_FALSE(p.sound_is_playing(far));
  EXPECT_TRUE(far->started());
  EXPECT_EQ(p.items, std::vector<pool_item>{near});

  const auto waited = [&] { return std::chrono::duration<double>(clock::now() - after_far).count(); };
  const auto deadline = clock::now() + testsupport::wait_limit;
  while (waited() < 0.3 && clock::now() < deadline) std::this_thread::yield();
  const double least = waited();
  p.update_listener_3d(50, 0, 0, 0);
  p.keep_loops_within_budget();
  const double most = std::chrono::duration<double>(clock::now() - before_far).count();
  EXPECT_FALSE(p.sound_is_playing(near));
  ASSERT_TRUE(p.sound_is_playing(far));
  EXPECT_EQ(p.items, std::vector<pool_item>{far});
  ALfloat offset = -1;
  al.alGetSourcef(far->handle->player.source, AL_SEC_OFFSET, &offset);
  EXPECT_GE(offset, least - 0.01);
  EXPECT_LE(offset, most + 0.01);

  // Destroyed while it waits, a loop leaves the pool without a sound.
  p.update_listener_3d(0, 0, 0, 0);
  EXPECT_TRUE(p.destroy_sound(near));
  EXPECT_TRUE(near->destroyed);
  p.keep_loops_within_budget();
  EXPECT_EQ(p.items, std::vector<pool_item>{far});
}

// Which of two loops at one place holds the one real source: a loop that
// started while nothing competed has no claim on it, so at the first
// ranking the louder one plays, even by less than the margin a holder is
// given. Once a ranking chose it, it keeps the source against one that
// grew only a little louder than it, and gives it up to one that grew far
// louder.
TEST(SoundPool, TheLouderLoopTakesTheSourceAndAChosenOneKeepsItWithinTheMargin) {
  ASSERT_TRUE(open_audio_loopback());
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"first.ogg", "second.ogg"}, 10.0);
  const struct {
    const char* what;
    double first, second;     // their volumes as they start
    bool second_plays;        // after the first ranking
    double first_later;       // the first one's volume after that
    bool second_plays_later;  // after the next ranking
  } cases[] = {
      {"a newcomer 2 dB louder", -2, 0, true, 0, true},
      {"a newcomer 2 dB quieter", 0, -2, false, 0, false},
      {"a newcomer far louder, then the first far louder", -20, -10, true, 0, false},
      {"the first far louder, then the newcomer", 0, -20, false, -30, true},
      {"the holder outdone by 2 dB keeps it", 0, -1, false, -3, false},
  };
  for (const auto& c : cases) {
    SoundPool p;
    p.max_real_loops = 1;
    auto first = p.play_budgeted_loop_3d("first.ogg", 0, 0, 0, 3, 0, 0, 0, {0, 0, 0, 0, 0, 0}, c.first);
    auto second = p.play_budgeted_loop_3d("second.ogg", 0, 0, 0, 3, 0, 0, 0, {0, 0, 0, 0, 0, 0}, c.second);
    ASSERT_TRUE(p.sound_is_playing(first)) << c.what << ": the budget had room";
    settle_loops(p);
    EXPECT_EQ(p.sound_is_playing(second), c.second_plays) << c.what;
    EXPECT_EQ(p.sound_is_playing(first), !c.second_plays) << c.what;

    // The one playing is now chosen; the first one's volume changes.
    EXPECT_TRUE(p.move_sound_3d(first, 3, 0, 0, c.first_later, 0)) << c.what;
    settle_loops(p);
    EXPECT_EQ(p.sound_is_playing(second), c.second_plays_later) << c.what << ", later";
    EXPECT_EQ(p.sound_is_playing(first), !c.second_plays_later) << c.what << ", later";
  }
}

// One step of the listener (a tile) is enough for the loops to be ranked
// again: the loop it stepped up to takes the one real source from the one
// it stepped away from.
TEST(SoundPool, OneStepOfTheListenerRanksTheLoopsAgain) {
  ASSERT_TRUE(open_audio_loopback());
  one_source_pool pool({"behind.ogg", "ahead.ogg"});
  SoundPool& p = pool.p;
  auto behind = p.play_budgeted_loop_3d("behind.ogg", 0, 0, 0, -1, 0, 0, 0, {0, 0, 0, 0, 0, 0}, 0);
  auto ahead = p.play_budgeted_loop_3d("ahead.ogg", 0, 0, 0, 1.2, 0, 0, 0, {0, 0, 0, 0, 0, 0}, 0);
  settle_loops(p);
  ASSERT_TRUE(p.sound_is_playing(behind));
  ASSERT_FALSE(p.sound_is_playing(ahead));

  p.update_listener_3d(1, 0, 0, 0);
  settle_loops(p);
  EXPECT_TRUE(p.sound_is_playing(ahead));
  EXPECT_FALSE(p.sound_is_playing(behind));
}
