// What the mix sounds like, heard through a loopback device.

#include <gtest/gtest.h>

#include <AL/alc.h>

#include <numbers>

#include "engine/sound/audio.h"
#include "engine/sound/sound_pool.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/temp_dirs.h"

using namespace soundtest;

namespace {

class Rendered : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(open_audio_loopback());
    make_open_pack(dir_.path(), {"tone.ogg"}, 2.0);
  }
  testsupport::temp_dir dir_;
};

}  // namespace

TEST_F(Rendered, PlacedSoundIsHeardOnItsSide) {
  struct placement {
    const char* what;
    double facing;
    double sx, sy;
    bool right;
  };
  // x grows to the east, y to the north; facing 0 is north, 90 east.
  const placement cases[] = {
      {"east of a listener facing north", 0, 5, 0, true},
      {"west of a listener facing north", 0, -5, 0, false},
      {"north of a listener facing east", 90, 0, 5, false},
      {"south of a listener facing east", 90, 0, -5, true},
      {"east of a listener facing south", 180, 5, 0, false},
  };
  for (const auto& c : cases) {
    SoundPool p;
    p.play_3d("tone.ogg", 0, 0, 0, c.sx, c.sy, 0, calculate_theta(c.facing), true);
    const auto l = render_levels();
    ASSERT_GT(l.peak, 0.0) << c.what;
    if (c.right)
      EXPECT_GT(l.right, 2 * l.left) << c.what;
    else
      EXPECT_GT(l.left, 2 * l.right) << c.what;
  }
}

TEST_F(Rendered, MovingTheListenerMovesItsSounds) {
  SoundPool p;
  p.play_3d("tone.ogg", 0, 0, 0, 5, 0, 0, 0, true);
  render_levels(1024);
  auto l = render_levels();
  EXPECT_GT(l.right, 2 * l.left);
  p.update_listener_3d(10, 0, 0, 0);  // walked past it: now to the west
  render_levels(1024);
  l = render_levels();
  EXPECT_GT(l.left, 2 * l.right);
  p.update_listener_3d(10, 0, 0, calculate_theta(180));  // turned round
  render_levels(1024);
  l = render_levels();
  EXPECT_GT(l.right, 2 * l.left);
}

TEST_F(Rendered, VolumeMinus100IsSilence) {
  SoundPool p;
  auto item = p.play_stationary("tone.ogg", true);
  item->handle->volume = -100;
  const auto silent = render_levels();
  EXPECT_EQ(silent.peak, 0.0);

  // -20 is a tenth of the amplitude of 0.
  item->handle->volume = 0;
  render_levels(1024);
  const auto full = render_levels();
  item->handle->volume = -20;
  render_levels(1024);
  const auto tenth = render_levels();
  ASSERT_GT(full.left, 0.0);
  EXPECT_NEAR(tenth.left / full.left, 0.1, 0.02);
}

TEST_F(Rendered, FarSoundsBeyondMaxDistanceAreNotHeard) {
  SoundPool distpool;
  distpool.max_distance = 2000;
  auto item = distpool.play_3d("tone.ogg", 0, 0, 0, 2500, 0, 0, 0, true, false, true);
  EXPECT_EQ(render_levels().peak, 0.0);
  distpool.update_listener_3d(1000, 0, 0, 0);  // now 1500 away
  render_levels(1024);
  EXPECT_GT(render_levels().peak, 0.0);
}

TEST_F(Rendered, RangeBringsTheSoundToTheListener) {
  SoundPool p;
  auto item = p.play_3d("tone.ogg", 0, 0, 0, -30, 0, 0, 0, true);
  render_levels(1024);
  const auto far = render_levels();
  // A box from x = -30 reaching 40 tiles east covers the listener.
  ASSERT_TRUE(p.update_sound_range_3d(item, 0, 40, 0, 0, 0, 0, 0));
  render_levels(1024);
  const auto near = render_levels();
  EXPECT_GT(near.left + near.right, 5 * (far.left + far.right));
}

// Asking for the loopback device again, as each part of a test does, keeps
// the device that is open: the sounds playing on it go on being heard, and
// no second device is opened beside it.
TEST_F(Rendered, AskingForTheLoopbackAgainKeepsItsDeviceAndItsSounds) {
  ALCcontext* const context = alcGetCurrentContext();
  ASSERT_NE(context, nullptr);
  ALCdevice* const device = alcGetContextsDevice(context);
  SoundPool p;
  p.play_3d("tone.ogg", 0, 0, 0, 5, 0, 0, 0, true);
  ASSERT_GT(render_levels().peak, 0.0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(open_audio_loopback());
  EXPECT_EQ(alcGetCurrentContext(), context);
  EXPECT_EQ(alcGetContextsDevice(alcGetCurrentContext()), device);
  const auto l = render_levels();
  EXPECT_GT(l.peak, 0.0);
  EXPECT_GT(l.right, 2 * l.left);
}

// A device opened for the speakers is not traded for a loopback one: the
// loopback is refused and nothing can be rendered from it.
TEST(Loopback, IsRefusedWhileAnotherDeviceIsOpen) {
  close_audio();
  ASSERT_TRUE(open_audio());
  ALCcontext* const context = alcGetCurrentContext();
  EXPECT_FALSE(open_audio_loopback());
  EXPECT_EQ(alcGetCurrentContext(), context);
  float out[2 * 16] = {};
  EXPECT_FALSE(render_audio(out, 16));
  close_audio();
}
