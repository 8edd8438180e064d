// Walking, climbing, jumping and holding on to walls.
#include <gtest/gtest.h>

#include <functional>

#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"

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
