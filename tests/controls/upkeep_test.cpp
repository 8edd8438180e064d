// The frame's steps that need no key.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/input/events.h"

#include "engine/world/player.h"
#include "game/game_module.h"
#include "game/world/walking.h"
#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"
#include "tests/startup/startup_fixture.h"

// A change of facing plays one of ten weapon-turn sounds, at most every
// 2000 ms, when a hand holds one of the server's guns.
TEST_F(controls_test, WeaponTurnSound) {
  with_sounds();
  gm.guns = {"punch", "rifle"};
  g.weapons2 = {"feet", "rifle"};
  g.w2 = 1;
  g.facing = 90;
  frame();
  const strings played = sounds();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_TRUE(played[0].starts_with("weaponturn"));
  const strings heard = requests();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ("xplay " + played[0].substr(0, played[0].size() - 4), heard[0]);

  clock_.advance(2000);
  g.facing = 100;
  frame();  // silent, but followed
  EXPECT_EQ(g.oldfacing, 100);
  clock_.advance(1);
  g.w2 = 0;  // the fists and an unlisted second weapon: the frame ends
  g.facing = 110;
  frame();
  EXPECT_FALSE(reached_world_update());
  EXPECT_TRUE(sounds().empty());
  EXPECT_TRUE(requests().empty());
}

TEST_F(controls_test, SmallCorrections) {
  struct correction {
    const char* what;
    std::function<void()> set;
    std::function<bool()> holds;
  } cases[] = {
      {"tracking ends in the lobby", [] { g.mapname = "lobby"; g.trackx = 4; g.tracky = 5; g.trackz = 6; g.tracked = true; },
       [] { return g.trackx == -1 && g.tracky == -1 && g.trackz == 6 && !g.tracked; }},
      {"the leave refusal ends", [] { g.cannotexit = true; g.cannotexittime = 60000; g.cannotexittimer.force(60001); },
       [] { return !g.cannotexit; }},
      {"the leave refusal lasts", [] { g.cannotexit = true; g.cannotexittime = 60000; g.cannotexittimer.force(60000); },
       [] { return g.cannotexit; }},
      {"the vehicle's step interval goes", [] { g.inve = false; g.walktime = 25; g.oldwalktime = 180; g.fastwalk = 2; },
       [] { return g.walktime == 180; }},
      {"24 ms stays", [] { g.inve = false; g.walktime = 24; g.fastwalk = 2; }, [] { return g.walktime == 24; }},
      {"the server-menu stack empties", [] { g.p1 = {"m"}; g.p2 = {"i"}; g.p3 = {"t"}; g.p4 = {0}; g.pcleartimer.force(501); },
       [] { return g.p1.empty() && g.p2.empty() && g.p3.empty() && g.p4.empty(); }},
      {"and lasts 500 ms", [] { g.p1 = {"m"}; g.pcleartimer.force(500); }, [] { return g.p1.size() == 1; }},
      {"fast walk 0: rest pace once Alt is up", [] { g.fastwalk = 0; g.walktime = 200; },
       [] { return g.walktime == 250; }},
      {"fast walk 1: rest pace once walking stops", [] { g.fastwalk = 1; g.walktime = 200; g.stopwalktimer.force(2000); },
       [] { return g.walktime == 250; }},
      {"fast walk 1: kept while walking", [] { g.fastwalk = 1; g.walktime = 200; g.stopwalktimer.force(1999); },
       [] { return g.walktime == 200; }},
      {"crouched: kept", [] { g.fastwalk = 1; g.ducking = true; g.walktime = 350; },
       [] { return g.walktime == 350; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g.mapname = "main";
    g.ducking = false;
    c.set();
    frame();
    EXPECT_TRUE(c.holds());
  }
}

TEST_F(controls_test, WalkingState) {
  struct walking_case {
    int lastdir, usesub;
    int timer_ms;
    std::vector<SDL_Keycode> held;
    bool walking;
  } cases[] = {
      {globals_t::Forward, 1, 1999, {}, true},
      {-3, 1, 2000, {SDLK_UP}, false},
      {globals_t::Forward, 1, 2000, {SDLK_UP}, true},
      {globals_t::Forward, 1, 2000, {SDLK_w}, false},
      {globals_t::Forward, 0, 2000, {SDLK_w}, true},
      {globals_t::Backward, 0, 2000, {SDLK_DOWN}, false},
      {globals_t::Left, 2, 5000, {SDLK_LEFT, SDLK_a}, false},
      {globals_t::Right, 1, 5000, {SDLK_RIGHT}, true},
      {globals_t::Up, 0, 5000, {SDLK_PAGEUP}, true},
      {globals_t::Up, 1, 5000, {SDLK_KP_9}, false},
      {globals_t::Down, 1, 5000, {SDLK_PAGEDOWN}, true},
      {globals_t::Down, 1, 5000, {SDLK_PAGEUP}, false},
  };
  for (const auto& c : cases) {
    g.lastdir = c.lastdir;
    g.usesub = c.usesub;
    for (SDL_Keycode key : c.held) hold(key);
    process_events();
    g.stopwalktimer.force(c.timer_ms);
    EXPECT_EQ(walking(), c.walking) << c.lastdir << " " << c.usesub << " " << c.timer_ms;
    for (SDL_Keycode key : c.held) release(key);
    process_events();
  }
}

// The rain fades in by one step each 100 ms, then steps toward its
// target; it pauses in the lobby.
TEST_F(controls_test, RainVolumeSteps) {
  with_sounds();
  g.rain = true;
  g.rainsnd.load("beep.ogg");
  g.rainsnd.play_looped();
  g.rainsnd.volume = -3;
  g.rainfadein = true;
  g.target_rain_volume = -2;
  for (int i = 0; i < 3; ++i) {
    clock_.advance(101);
    frame();
  }
  EXPECT_FALSE(g.rainfadein);
  EXPECT_EQ(static_cast<float>(g.rainsnd.volume), 0.0f);
  for (int i = 0; i < 3; ++i) {
    clock_.advance(101);
    frame();
  }
  EXPECT_EQ(static_cast<float>(g.rainsnd.volume), -2.0f);
  g.mapname = "lobby";
  frame();
  EXPECT_TRUE(g.rainsnd.paused);
  g.mapname = "main";
  frame();
  EXPECT_FALSE(g.rainsnd.paused);
  g.rain = false;
  g.rainsnd.close();
}

// A player found inside a wall (at most once a second, never while a door
// moves) is put on the first free tile of y+1, y-1, x+1, x-1; that frame
// ends.
TEST_F(controls_test, OutOfAWall) {
  load_map("platform:0:10:0:10:0:0:grass\nwall:3:3:0:9:0:2:wallbrick\n");
  g.me = {3, 9, 0};
  frame();
  EXPECT_EQ(g.me, (vector{3, 10, 0}));
  EXPECT_FALSE(reached_world_update());
  g.me = {3, 5, 0};
  clock_.advance(1000);
  frame();
  EXPECT_EQ(g.me, (vector{3, 5, 0}));
  clock_.advance(1);
  g.dmoving = true;
  frame();
  EXPECT_EQ(g.me, (vector{3, 5, 0}));
  g.dmoving = false;
  frame();
  EXPECT_EQ(g.me, (vector{4, 5, 0}));
  g.me = {3, 5, 2};  // walls and nothing all round
  clock_.advance(1001);
  frame();
  EXPECT_EQ(g.me, (vector{3, 5, 2}));
  EXPECT_TRUE(requests().empty());
}

// With auto-tracking on, a player within 30 tiles on the same map beeps,
// each at most every 300 ms.
TEST_F(controls_test, AutoTrackingBeeps) {
  with_sounds();
  g.autotrack = 1;
  g.me = {0, 0, 0};
  g.players = {std::make_shared<player>(30, 0, 0, "main", "ann", 48000),
               std::make_shared<player>(10, 0, 0, "arena", "bob", 48000),
               std::make_shared<player>(31, 0, 0, "main", "cid", 48000)};
  strings beeps;
  for (int ms : {0, 300, 1, 300, 1}) {
    after(ms);
    beeps.push_back(std::to_string(sounds().size()));
  }
  EXPECT_EQ(beeps, (strings{"0", "0", "1", "0", "1"}));
  g.autotrack = 0;
  after(1000);
  EXPECT_TRUE(sounds().empty());
  g.players.clear();
}

// While it rains the loop follows the place (its volume kept), and a
// reverb zone puts a reverb on it: entering ends that frame, leaving does
// not.
TEST_F(controls_test, RainLoopAndReverb) {
  with_sounds();
  load_map("platform:0:10:0:10:0:0:grass\n"
           "reverb:6:9:0:10:0:5:1:1:0.32:0.89:1.49:0.83:0.05:0.007:1.26:0.011:0.994:0\n");
  g.get_rain_sound = [] { return std::string(g.me.x < 5 ? "rainext.ogg" : "rainhome.ogg"); };
  g.rain = true;
  g.target_rain_volume = -30;
  g.me = {1, 1, 0};
  frame();
  EXPECT_EQ(g.rainsound, "rainext.ogg");
  ASSERT_TRUE(g.rainsnd.loaded());
  g.rainsnd.volume = -30;
  g.me = {7, 1, 0};
  frame();
  EXPECT_EQ(g.rainsound, "rainhome.ogg");
  EXPECT_EQ(static_cast<float>(g.rainsnd.volume), -30.0f);
  EXPECT_TRUE(g.rainslot.has_value());
  EXPECT_TRUE(g.raineffect.has_value());
  EXPECT_FALSE(reached_world_update());
  frame();
  EXPECT_TRUE(reached_world_update());
  g.me = {8, 1, 0};  // still inside: nothing new
  frame();
  EXPECT_TRUE(reached_world_update());
  g.me = {1, 1, 0};
  frame();
  EXPECT_EQ(g.rainsound, "rainext.ogg");
  EXPECT_FALSE(g.rainslot.has_value());
  EXPECT_FALSE(g.raineffect.has_value());
  EXPECT_TRUE(reached_world_update());
  g.rain = false;
  g.rainsnd.close();
  g.get_rain_sound = nullptr;
}

// On the ground the parachute and falling loops stop; in the air they go on.
TEST_F(controls_test, GroundContactEndsTheFallLoops) {
  with_sounds();
  gm.parachute_sound = g.p.play_stationary("beep.ogg", true);
  gm.falling_sound = g.p.play_stationary("fall.ogg", true);
  g.me = {1, 1, 3};
  frame();
  EXPECT_EQ(playing_on_main_pool(), (strings{"beep.ogg", "fall.ogg"}));
  g.me.z = 0;
  frame();
  frame();  // destroyed again: harmless
  EXPECT_TRUE(playing_on_main_pool().empty());
  gm.parachute_sound.reset();
  gm.falling_sound.reset();
}
