// Sound pools: the items callers keep, and how sounds leave a pool.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "engine/sound/audio.h"
#include "engine/sound/oal.h"
#include "engine/sound/sound_pool.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/temp_dirs.h"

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
}

// Finished one-shots still leave the pool without a full scan: each is
// looked at once it should have ended.
TEST(SoundPool, FinishedOneShotsLeaveOnLaterStarts) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"short.ogg", "long.ogg"}, 0.05);
  SoundPool p;
  for (int i = 0; i < 20; ++i) p.play_stationary("short.ogg", false);
  auto kept = p.play_stationary("short.ogg", false, true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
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
