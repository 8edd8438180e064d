// Walking, climbing, jumping and holding on to walls.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"
#include "tests/support/sdl_input.h"

TEST_F(controls_test, JumpStart) {
  with_sounds();
  g.me = {3, 4, 2};
  press({SDLK_SPACE});
  EXPECT_TRUE(g.jumping);
  EXPECT_EQ(g.jumpup, 1);
  EXPECT_EQ(g.jumplandz, 2);
  EXPECT_EQ(g.jumplandz2, 2);
  const strings played = sounds();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_TRUE(played[0] == "jump1.ogg" || played[0] == "jump2.ogg" || played[0] == "jump3.ogg" ||
              played[0] == "jump4.ogg")
      << played[0];
  EXPECT_EQ(requests(), strings{"jump"});
}

TEST_F(controls_test, WhatStopsAJump) {
  struct stop_case {
    const char* what;
    std::function<void()> set;
    strings requests;
  } cases[] = {
      {"Shift", [this] { hold(SDLK_LSHIFT); }, {"throwweaponleft"}},
      {"Alt", [this] { hold(SDLK_RALT); }, {"throwweaponright"}},
      {"falling", [] { g.falling = true; }, {}},
      {"crouched", [] { g.ducking = true; }, {}},
      {"seated", [] { g.sitting = true; }, {}},
      {"a zombie", [] { g.zombie = true; }, {}},
      {"jumping forbidden", [] { g.canjump = 0; }, {}},
      {"unable to move", [] { g.can_move = false; }, {}},
      {"a helicopter map", [] { g.mapname = "big_helicopter"; }, {}},
      {"in a motor vehicle: the horn", [] { g.inve = true; }, {"motorhorn"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    press({SDLK_SPACE});
    EXPECT_FALSE(g.jumping);
    EXPECT_EQ(requests(), c.requests);
    for (SDL_Keycode key : std::vector<SDL_Keycode>(held_)) release(key);
    g.falling = g.ducking = g.sitting = g.zombie = g.inve = false;
    g.canjump = 1;
    g.can_move = true;
    g.mapname = "main";
    frame();
  }
}

namespace {

// Grass on the ground, a wooden floor one level up in one corner with a
// staircase under it, a brick wall, a tile of air and a low ceiling.
const char* const fixture_map =
    "platform:0:10:0:10:0:0:grass\n"
    "platform:0:2:0:4:1:1:wood\n"
    "staircase:1:1:4:4:0:0:stone:x\n"
    "wall:3:3:0:9:0:2:wallbrick\n"
    "platform:8:8:8:8:1:1:air\n"
    "wall:9:9:0:0:1:1:wallceiling\n";

strings channel0(const std::vector<testsupport::received_packet>& packets, bool reliable) {
  strings texts;
  for (const auto& p : packets) {
    if (p.channel == 0 && p.reliable == reliable) texts.push_back(p.data);
  }
  return texts;
}

}  // namespace

// Steps at the step interval (strictly more than it), climbs where a floor
// is, a jump where nothing is overhead, and what the server hears.
TEST_F(controls_test, WalkClimbAndJumpOverAFixtureMap) {
  load_map(fixture_map);
  g.me = {1, 1, 0};
  hold(SDLK_UP);
  frame();
  EXPECT_EQ(g.me, (vector{1, 2, 0}));
  clock_.advance(250);
  frame();
  EXPECT_EQ(g.me, (vector{1, 2, 0}));
  clock_.advance(1);
  frame();
  EXPECT_EQ(g.me, (vector{1, 3, 0}));
  release(SDLK_UP);
  clock_.advance(300);
  press({SDLK_PAGEUP});
  EXPECT_EQ(g.me, (vector{1, 3, 1}));
  EXPECT_EQ(g.lastdir, globals_t::Up);
  EXPECT_EQ(g.walktime, 240);
  clock_.advance(300);
  press({SDLK_KP_7});
  EXPECT_EQ(g.me, (vector{1, 3, 0}));
  EXPECT_EQ(g.lastdir, globals_t::Down);
  press({SDLK_SPACE});  // the wooden floor overhead
  EXPECT_FALSE(g.jumping);
  g.me = {6, 6, 0};
  press({SDLK_SPACE});
  EXPECT_TRUE(g.jumping);
  EXPECT_EQ(g.jumpbeforetile, "grass");
  const auto heard = packets();
  EXPECT_EQ(channel0(heard, false), (strings{"move_to_a 1 2 0", "move_to_a 1 3 0", "move_to_a 1 3 1", "move_to_a 1 3 0"}));
  EXPECT_EQ(channel0(heard, true), strings{"jump"});
}

TEST_F(controls_test, WhereClimbingAndJumpingStop) {
  load_map(fixture_map);
  const struct {
    const char* what;
    vector at;
    SDL_Keycode key;
  } refusals[] = {
      {"a staircase here", {1, 4, 0}, SDLK_PAGEUP},
      {"nothing above", {5, 5, 0}, SDLK_PAGEUP},
      {"air above", {8, 8, 0}, SDLK_KP_9},
      {"a wall above", {9, 0, 0}, SDLK_PAGEUP},
      {"nothing below", {5, 5, 0}, SDLK_PAGEDOWN},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    g.me = r.at;
    clock_.advance(1000);
    press({r.key});
    EXPECT_EQ(g.me, r.at);
  }
  g.me = {8, 8, 0};
  press({SDLK_SPACE});  // air overhead stops a jump
  EXPECT_FALSE(g.jumping);
  g.me = {9, 0, 0};  // a wall overhead does not
  press({SDLK_SPACE});
  EXPECT_TRUE(g.jumping);
  hold(SDLK_g);  // the camera key: nobody walks
  hold(SDLK_UP);
  g.jumping = false;
  g.me = {1, 1, 0};
  clock_.advance(1000);
  frame();
  EXPECT_EQ(g.me, (vector{1, 1, 0}));
  EXPECT_EQ(channel0(packets(), false), strings{});
}

// Climb steps come 10 ms faster each, down to the floor of the speed-up.
TEST_F(controls_test, ClimbSpeedUp) {
  load_map(fixture_map);
  for (auto [from, to] : {std::pair{250.0, 150.0}, std::pair{255.0, 145.0}}) {
    g.walktime = from;
    g.me = {1, 1, 0};
    for (int i = 0; i < 14; ++i) {
      clock_.advance(300);
      press({i % 2 ? SDLK_PAGEDOWN : SDLK_PAGEUP});
    }
    EXPECT_EQ(g.walktime, to);
  }
}

TEST_F(controls_test, HoldingOnToAWall) {
  with_sounds();
  load_map(fixture_map);
  g.me = {2, 5, 1};
  g.facing = 90;
  g.jumping = true;
  hold(SDLK_BACKSPACE);
  frame();
  frame();
  EXPECT_TRUE(g.holding_wall);
  EXPECT_EQ(sounds(), strings{"misc178.ogg"});
  release(SDLK_BACKSPACE);
  frame();
  EXPECT_FALSE(g.holding_wall);
  EXPECT_EQ(sounds(), strings{"fall.ogg"});
  g.facing = 270;  // grass ahead is no wall
  hold(SDLK_BACKSPACE);
  frame();
  EXPECT_FALSE(g.holding_wall);
}

// Each way the controller's left stick is pushed, past half its travel,
// walks one step that way through the frame, and the server hears it; a
// push just short of half walks nowhere. Half of SDL's raw travel (16384)
// is the least push that walks: a full push reads one, not a little less.
TEST_F(controls_test, TheStickWalksEachWayItIsPushed) {
  testsupport::virtual_joystick pad(2, 12, 1);
  frame();
  ASSERT_TRUE(g.stick.connected());
  const struct {
    const char* way;
    int axis;
    Sint16 value;
    strings heard;  // from (5, 5, 0), facing north
  } pushes[] = {
      {"forward", 1, -32768, {"move_to_a 5 6 0"}},
      {"back", 1, 32767, {"move_to_a 5 4 0"}},
      {"left", 0, -32768, {"move_to_a 4 5 0"}},
      {"right", 0, 32767, {"move_to_a 6 5 0"}},
      {"forward, short of half", 1, -16383, {}},
      {"back, short of half", 1, 16383, {}},
      {"left, short of half", 0, -16383, {}},
      {"right, short of half", 0, 16383, {}},
      {"forward, half", 1, -16384, {"move_to_a 5 6 0"}},
      {"back, half", 1, 16384, {"move_to_a 5 4 0"}},
      {"left, half", 0, -16384, {"move_to_a 4 5 0"}},
      {"right, half", 0, 16384, {"move_to_a 6 5 0"}},
  };
  for (const auto& p : pushes) {
    SCOPED_TRACE(p.way);
    g.me = {5, 5, 0};
    g.facing = 0;
    pad.set_axis(p.axis, p.value);
    after(1000);
    pad.set_axis(p.axis, 0);
    after(1000);  // centred again: no further step
    EXPECT_EQ(channel0(packets(), false), p.heard);
  }
}
