// Sound pools: the items callers keep, and how sounds leave a pool.

#include <gtest/gtest.h>

#include "engine/sound/audio.h"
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
