// Vertical aim: the mode switch, the keys, the limits, the return to level
// and the words for the aim.
#include <gtest/gtest.h>

#include <utility>

#include "game/world/aim_text.h"
#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"

TEST_F(controls_test, AimTextAndLimit) {
  struct text_case {
    int mode, aim;
    const char* text;
  } cases[] = {
      {0, 0, " forward"},  {1, 0, " forward"},     {0, 1, "1 steps up"},     {0, -1, "1 steps down"},
      {0, 12, "12 steps up"}, {0, -7, "7 steps down"}, {1, 1, "half up"},     {1, 2, "streight up"},
      {1, -1, "half down"}, {1, -2, "streight down"}, {1, 3, ""},           {1, -3, ""},
      {5, 2, "streight up"},
  };
  for (const auto& c : cases) {
    g.aim_mode = c.mode;
    g.aim = c.aim;
    EXPECT_EQ(get_aim_str(), c.text) << c.mode << "/" << c.aim;
  }
  for (double maxaim : {0.0, 1.0, 10.0}) {
    g.maxaim = maxaim;
    g.aim_mode = 1;
    EXPECT_EQ(get_max_aim(), 2);
    g.aim_mode = 0;
    EXPECT_EQ(get_max_aim(), maxaim);
    g.aim_mode = 5;
    EXPECT_EQ(get_max_aim(), maxaim);
  }
}

// Alt+F swaps the mode, sets the aim level and ends the frame before the
// world update.
TEST_F(controls_test, AimModeToggle) {
  with_sounds();
  g.aim_mode = 0;
  g.aim = 3;
  hold(SDLK_LALT);
  press({SDLK_f});
  EXPECT_FALSE(reached_world_update());
  EXPECT_EQ(g.aim_mode, 1);
  EXPECT_EQ(g.aim, 0);
  EXPECT_EQ(sounds(), strings{"turnfacing.ogg"});
  EXPECT_EQ(spoken(), strings{"angle-based aiming"});
  press({SDLK_f});
  EXPECT_EQ(g.aim_mode, 0);
  EXPECT_EQ(spoken(), strings{"step-based aiming"});
  g.aim_mode = 7;
  press({SDLK_f});
  EXPECT_EQ(g.aim_mode, 7);
  EXPECT_EQ(requests(), (strings{"xplay turnfacing", "aim 0", "aimmode 1", "xplay turnfacing", "aim 0",
                                 "aimmode 0", "xplay turnfacing"}));
}

TEST_F(controls_test, AimKeys) {
  struct aim_case {
    const char* what;
    int mode, usesub;
    double maxaim;
    bool inbike, inve, shift;
    int aim;
    SDL_Keycode key;
    int after;
    strings requests;
    strings spoken;
  } cases[] = {
      {"Shift+Up stops at the limit", 1, 0, 0, false, false, true, 1, SDLK_UP, 2, {"aim 2"}, {"streight up"}},
      {"up to level says forward", 1, 0, 0, false, false, false, -1, SDLK_UP, 0, {"aim 0"}, {"forward"}},
      {"down to level", 1, 0, 0, false, false, false, 1, SDLK_DOWN, 0, {"aim 0"}, {" forward"}},
      {"at the limit nothing", 1, 0, 0, false, false, false, 2, SDLK_UP, 2, {}, {}},
      {"at the floor nothing", 1, 0, 0, false, false, false, -2, SDLK_DOWN, -2, {}, {}},
      {"layout 1: W", 1, 1, 0, false, false, false, 0, SDLK_w, 1, {"aim 1"}, {"half up"}},
      {"layout 1: S by two", 1, 1, 0, false, false, true, 0, SDLK_s, -2, {"aim -2"}, {"streight down"}},
      {"layout 1: Up does not aim", 1, 1, 0, false, false, false, 0, SDLK_UP, 0, {}, {}},
      {"steps: limit 0", 0, 0, 0, false, false, false, 0, SDLK_UP, 0, {}, {}},
      {"steps: limit 3", 0, 0, 3, false, false, true, 2, SDLK_UP, 3, {"aim 3"}, {"3 steps up"}},
      {"bike layout 0: Up does not aim", 1, 0, 0, true, false, false, 0, SDLK_UP, 0, {}, {}},
      {"bike layout 0: W aims", 1, 0, 0, true, false, false, 0, SDLK_w, 1, {"aim 1"}, {"half up"}},
      {"bike layout 0: S aims down", 1, 0, 0, true, false, false, 0, SDLK_s, -1, {"aim -1"}, {"half down"}},
      {"motor vehicle: no aim", 1, 1, 0, false, true, false, 0, SDLK_w, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g.aim_mode = c.mode;
    g.usesub = c.usesub;
    g.maxaim = c.maxaim;
    g.inbike = c.inbike;
    g.inve = c.inve;
    g.aim = c.aim;
    if (c.shift) hold(SDLK_LSHIFT);
    press({c.key});
    if (c.shift) release(SDLK_LSHIFT);
    EXPECT_EQ(g.aim, c.after);
    EXPECT_EQ(requests(), c.requests);
    EXPECT_EQ(spoken(), c.spoken);
  }
}

// Up repeats after 500 ms, Down after 250 ms, both then every 250 ms.
TEST_F(controls_test, AimRepeat) {
  g.usesub = 0;
  g.aim_mode = 0;
  g.maxaim = 100;
  hold(SDLK_UP);
  for (int ms : {0, 499, 1, 249, 1}) after(ms);
  EXPECT_EQ(g.aim, 3);
  release(SDLK_UP);
  hold(SDLK_DOWN);
  for (int ms : {0, 249, 1, 249, 1}) after(ms);
  EXPECT_EQ(g.aim, 0);
}

// The server lowered the limit: the aim comes down, silently; in the lobby
// the aim is level.
TEST_F(controls_test, AimCeilingAndLobby) {
  g.aim_mode = 1;
  g.aim = 5;
  frame();
  EXPECT_EQ(g.aim, 2);
  g.mapname = "lobby";
  g.aim = -3;
  frame();
  frame();
  EXPECT_EQ(g.aim, 0);
  EXPECT_EQ(requests(), (strings{"aim 2", "aim 0"}));
  EXPECT_TRUE(spoken().empty());
}

// With the option on, the aim goes level 2000 ms after the last aim step,
// once the keys are let go; with it off it stays.
TEST_F(controls_test, AimReturnsToLevelWithTheOption) {
  g.aim_mode = 1;
  g.usesub = 1;
  g.stopaim = 1;
  press({SDLK_w});
  for (auto [ms, aim] : std::initializer_list<std::pair<int, int>>{{0, 1}, {1999, 1}, {1, 0}}) {
    after(ms);
    EXPECT_EQ(g.aim, aim) << "after " << ms << " ms more";
  }
  EXPECT_EQ(g.stopaim, 1);  // the option stays as the player set it

  g.stopaim = 0;
  press({SDLK_w});
  clock_.advance(5000);
  frame();
  EXPECT_EQ(g.aim, 1);
  EXPECT_EQ(requests(), (strings{"aim 1", "aim 0", "aim 1"}));
}

// Long after the last aim step (the match has gone on), a step up or down
// also stays for its 2000 ms before the aim goes level.
TEST_F(controls_test, AimStepsLongAfterTheLastStayTheirTwoSeconds) {
  g.aim_mode = 1;
  g.usesub = 1;
  g.stopaim = 1;
  for (auto [key, aim] : {std::pair{SDLK_w, 1}, std::pair{SDLK_s, -1}}) {
    clock_.advance(5000);
    frame();
    press({key});
    for (auto [ms, expected] : std::initializer_list<std::pair<int, int>>{{0, aim}, {1999, aim}, {1, 0}}) {
      after(ms);
      EXPECT_EQ(g.aim, expected) << "key " << key << ", after " << ms << " ms more";
    }
  }
}
