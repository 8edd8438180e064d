// The checks every network pump call runs before it applies a message:
// the falling sounds by height, the end of zombie mode in the lobby and
// following a watched player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sound/oal.h"
#include "engine/world/player.h"
#include "game/game_module.h"
#include "game/netmsg/netloop.h"
#include "globals/globals.h"
#include "tests/netmsg/server_message_fixture.h"

namespace {

// One pump call with nothing received: the frame work runs alone.
void idle_call() {
  g.e = network_event{};
  netloop(false, false);
}

// Counts the sources OpenAL is told to pause and to play, while it lives.
struct pause_and_play_count {
  static inline LPALSOURCEPAUSE real_pause = nullptr;
  static inline LPALSOURCEPLAY real_play = nullptr;
  static inline int pauses = 0, plays = 0;
  pause_and_play_count() {
    al.alGetError();  // every entry point fetched, so the real ones are kept
    real_pause = al.alSourcePause;
    real_play = al.alSourcePlay;
    pauses = plays = 0;
    al.alSourcePause = [](ALuint source) {
      ++pauses;
      real_pause(source);
    };
    al.alSourcePlay = [](ALuint source) {
      ++plays;
      real_play(source);
    };
  }
  ~pause_and_play_count() {
    al.alSourcePause = real_pause;
    al.alSourcePlay = real_play;
  }
  pause_and_play_count(const pause_and_play_count&) = delete;
  pause_and_play_count& operator=(const pause_and_play_count&) = delete;
};

}  // namespace

using frame_work = server_messages;

TEST_F(frame_work, ParachuteComesInLouderOnlyOverTheLastTwentyTiles) {
  g.parachute = true;
  g.falling = false;
  gm.parachute_sound = g.p.play_stationary("parachuteloop.ogg", true);
  struct row {
    double z;
    float volume;  // -50: left as it was
  };
  const row rows[] = {{25, -50}, {21, -50}, {20, -1}, {19, -2}, {7, -14}, {1, -20}, {7.5, -50}, {0.5, -50}};
  for (const row& r : rows) {
    gm.parachute_sound->handle->volume = -50;
    g.me.z = r.z;
    idle_call();
    EXPECT_FLOAT_EQ(float(gm.parachute_sound->handle->volume), r.volume) << "height " << r.z;
  }
  // The sound without the parachute flag is left alone.
  g.parachute = false;
  gm.parachute_sound->handle->volume = -50;
  g.me.z = 7;
  idle_call();
  EXPECT_FLOAT_EQ(float(gm.parachute_sound->handle->volume), -50);
  // A parachute flag without its sound changes nothing and breaks nothing:
  // no sound is started and the one no longer held is not touched.
  const pool_item let_go = gm.parachute_sound;
  g.parachute = true;
  gm.parachute_sound.reset();
  idle_call();
  EXPECT_FALSE(gm.parachute_sound);
  EXPECT_FLOAT_EQ(float(let_go->handle->volume), -50);
  EXPECT_EQ(sounds(), std::vector<std::string>{"parachuteloop.ogg"});
}

TEST_F(frame_work, FreeFallLoopFollowsTheFall) {
  g.parachute = false;
  g.falling = true;
  g.me.z = 10;
  idle_call();
  const pool_item loop = gm.falling_sound;
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->filename, "fallingwithoutparachute.ogg");
  EXPECT_TRUE(loop->looping);
  EXPECT_TRUE(g.p.sound_is_playing(loop));
  idle_call();
  EXPECT_EQ(gm.falling_sound, loop);  // one instance while the fall lasts
  EXPECT_EQ(sounds(), std::vector<std::string>{"fallingwithoutparachute.ogg"});

  g.me.z = 0;  // on the ground: paused, not restarted
  idle_call();
  EXPECT_TRUE(loop->paused);
  idle_call();
  EXPECT_EQ(gm.falling_sound, loop);

  g.me.z = 4;  // the fall goes on
  idle_call();
  EXPECT_FALSE(loop->paused);
  EXPECT_TRUE(g.p.sound_is_playing(loop));

  g.falling = false;
  idle_call();
  EXPECT_FALSE(gm.falling_sound);
  EXPECT_FALSE(g.p.sound_is_playing(loop));
  EXPECT_TRUE(sounds().empty());
}

TEST_F(frame_work, FreeFallLoopEndsTheMomentAfterTheParachuteOpened) {
  g.falling = true;
  g.parachute = false;
  g.me.z = 30;
  idle_call();
  const pool_item loop = gm.falling_sound;
  ASSERT_TRUE(loop);

  // The parachute opens: both loops sound together for 1500 ms.
  g.parachute = true;
  gm.parachute_sound = g.p.play_stationary("parachuteloop.ogg", true);
  g.parachutesoundpositife = true;
  g.parachutesoundtimer.force(1400);
  idle_call();
  EXPECT_EQ(gm.falling_sound, loop);
  EXPECT_TRUE(g.p.sound_is_playing(loop));

  g.parachutesoundtimer.force(1500);
  idle_call();
  EXPECT_FALSE(gm.falling_sound);
  EXPECT_FALSE(g.p.sound_is_playing(loop));
  EXPECT_FALSE(g.parachutesoundpositife);
  EXPECT_LT(g.parachutesoundtimer.elapsed(), 1000);
  EXPECT_TRUE(g.p.sound_is_playing(gm.parachute_sound));

  // Under the parachute no new free-fall loop starts; at the ground the
  // parachute pauses and comes back if the fall goes on.
  idle_call();
  EXPECT_FALSE(gm.falling_sound);
  g.me.z = 0;
  idle_call();
  EXPECT_TRUE(gm.parachute_sound->paused);
  g.me.z = 3;
  idle_call();
  EXPECT_FALSE(gm.parachute_sound->paused);
}

// All the way down, a pump call a frame, the falling loop and the parachute
// loop play on untouched: neither is paused nor started again in the air.
// At the ground each is paused once and stays so.
TEST_F(frame_work, TheFallingLoopsPlayOnUntouchedAllTheWayDown) {
  const struct {
    const char* loop;
    bool parachute;
  } falls[] = {{"free fall", false}, {"under the parachute", true}};
  for (const auto& f : falls) {
    SCOPED_TRACE(f.loop);
    g.falling = true;
    g.parachute = f.parachute;
    g.me.z = 20;
    if (f.parachute) gm.parachute_sound = g.p.play_stationary("parachuteloop.ogg", true);
    idle_call();  // the free-fall loop starts here
    const pool_item loop = f.parachute ? gm.parachute_sound : gm.falling_sound;
    ASSERT_TRUE(loop);
    {
      pause_and_play_count count;
      for (int frame = 0; frame < 200; ++frame) {
        g.me.z = 20 - frame / 10;  // 20 down to 1, ten frames a height
        idle_call();
      }
      EXPECT_TRUE(g.p.sound_is_playing(loop));
      EXPECT_EQ(pause_and_play_count::pauses, 0);
      EXPECT_EQ(pause_and_play_count::plays, 0);
      g.me.z = 0;
      for (int frame = 0; frame < 10; ++frame) idle_call();
      EXPECT_TRUE(loop->paused);
      EXPECT_EQ(pause_and_play_count::pauses, 1);
      EXPECT_EQ(pause_and_play_count::plays, 0);
    }
    g.falling = g.parachute = false;
    idle_call();
    g.p.destroy_all();
    gm.parachute_sound.reset();
    gm.falling_sound.reset();
  }
}

TEST_F(frame_work, TheLobbyEndsZombieModeOnce) {
  g.mapname = "lobby";
  g.zombie = true;
  g.walktime = 275;
  idle_call();
  idle_call();
  EXPECT_FALSE(g.zombie);
  EXPECT_EQ(g.walktime, 250);

  g.mapname = "zombieland";
  g.zombie = true;
  idle_call();
  EXPECT_TRUE(g.zombie);
  EXPECT_EQ(g.walktime, 250);
}

TEST_F(frame_work, WatchingFollowsThePositionAndReportsIt) {
  g.players.push_back(std::make_shared<player>(3, 4.5, 0, "main", "bob", 48000));
  g.players.back()->facing = 90;
  g.mapname = "main";
  g.me = {1, 1, 1};
  g.facing = 0;
  g.watching = "bob";
  g.should_watch = true;

  idle_call();
  EXPECT_EQ(g.me, vector(3, 4.5, 0));
  EXPECT_EQ(g.facing, 90);
  idle_call();  // nothing moved: nothing sent
  EXPECT_EQ(requests(), std::vector<std::string>{"wcoords 3 4.5 0"});

  g.players.back()->facing = 180;  // a turn alone waits for the next move
  idle_call();
  EXPECT_EQ(g.facing, 90);
  g.players.back()->z = 2;
  idle_call();
  EXPECT_EQ(g.facing, 180);
  EXPECT_EQ(requests(), std::vector<std::string>{"wcoords 3 4.5 2"});

  g.mapname = "lobby";  // followed, never reported
  g.players.back()->x = 8;
  idle_call();
  EXPECT_EQ(g.me.x, 8);
  g.should_watch = false;  // not following
  g.players.back()->x = 9;
  idle_call();
  g.should_watch = true;
  g.watching = "nobody";  // not listed
  idle_call();
  EXPECT_EQ(g.me.x, 8);
  EXPECT_TRUE(requests().empty());
}
