// Turning: coarse and quick turns by key scheme, one-degree turns with
// Shift, the mouse, and the facing report.
#include <gtest/gtest.h>

#include <utility>

#include "game/controls/turning.h"
#include "game/game_module.h"
#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"
#include "tests/support/sdl_input.h"

namespace {

struct turn_case {
  const char* what;
  int qturn, usesub;
  bool inve;
  std::vector<SDL_Keycode> held;  // modifiers
  std::vector<SDL_Keycode> pressed;
  int facing;                     // after the frame, from 0
  strings requests;
  strings spoken;
  bool world_update;
};

}  // namespace

TEST_F(controls_test, CoarseAndQuickTurnsFollowTheKeyScheme) {
  const turn_case cases[] = {
      {"layout 1: A turns left", 0, 1, false, {}, {SDLK_a}, 315, {"xplay turn", "facing 315"}, {"northwest"}, true},
      {"layout 1: Alt+A by 90", 0, 1, false, {SDLK_LALT}, {SDLK_a}, 270, {"xplay turn", "facing 270"}, {"west"}, true},
      {"layout 1: the Left arrow walks", 0, 1, false, {}, {SDLK_LEFT}, 0, {}, {}, true},
      {"vehicle: the arrows turn", 0, 1, true, {}, {SDLK_RIGHT}, 45, {"xplay turn", "facing 45"}, {"northeast"}, true},
      {"vehicle: A does not turn", 0, 1, true, {}, {SDLK_a}, 0, {}, {}, true},
      {"scheme 1: E turns right", 1, 1, false, {}, {SDLK_e}, 45, {"xplay turn", "facing 45"}, {"northeast"}, true},
      {"scheme 1: D does not", 1, 0, false, {}, {SDLK_d, SDLK_RIGHT}, 0, {}, {}, true},
      {"scheme 1: Alt+A turns around, ends the frame", 1, 1, false, {SDLK_LALT}, {SDLK_a}, 180,
       {"xplay turn", "facing 180"}, {"south"}, false},
      {"scheme 1: Alt+W is nothing", 1, 1, false, {SDLK_LALT}, {SDLK_w}, 0, {}, {}, true},
      {"layout 0: Alt+Left by 90", 0, 0, false, {SDLK_LALT}, {SDLK_LEFT}, 270, {"xplay turn", "facing 270"}, {"west"},
       true},
      {"layout 0: Alt+Up turns around", 0, 0, false, {SDLK_RALT}, {SDLK_UP}, 180, {"xplay turn", "facing 180"},
       {"south"}, false},
      {"layout 1: Alt+S turns around right", 0, 1, false, {SDLK_LALT}, {SDLK_s}, 180, {"xplay turn", "facing 180"},
       {"south"}, false},
      {"the camera key held", 0, 1, false, {SDLK_g}, {SDLK_a}, 0, {}, {}, true},
      {"Left and Right in one frame", 0, 0, false, {}, {SDLK_LEFT, SDLK_RIGHT}, 0,
       {"xplay turn", "facing 315", "xplay turn", "facing 0"}, {"northwest", "north"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g.facing = 0;
    g.qturn = c.qturn;
    g.usesub = c.usesub;
    g.inve = c.inve;
    for (SDL_Keycode key : c.held) hold(key);
    press(c.pressed);
    EXPECT_EQ(g.facing, c.facing);
    EXPECT_EQ(requests(), c.requests);
    EXPECT_EQ(spoken(), c.spoken);
    EXPECT_EQ(reached_world_update(), c.world_update);
    for (SDL_Keycode key : c.held) release(key);
    frame();
    requests();
    spoken();
  }
}

// The guards and the report's options: no turn while spectating or unable
// to move; in the lobby no "xplay"; without speakfacing nothing is said.
TEST_F(controls_test, TurnGuardsAndReportOptions) {
  with_sounds();
  g.watching = "bob";
  press({SDLK_a});
  g.watching = "";
  g.can_move = false;
  press({SDLK_d});
  g.can_move = true;
  EXPECT_EQ(g.facing, 0);
  EXPECT_TRUE(requests().empty());

  press({SDLK_d});
  EXPECT_EQ(sounds(), strings{"turn.ogg"});
  g.mapname = "lobby";
  g.speakfacing = 0;
  press({SDLK_d});
  EXPECT_EQ(requests(), (strings{"xplay turn", "facing 45", "facing 90"}));
  EXPECT_EQ(spoken(), strings{"northeast"});
}

// Each fine-turn key, with the degrees spoken on, says the new facing.
TEST_F(controls_test, FineTurnsStepOneDegreeWithin0To360) {
  struct fine_case {
    const char* what;
    int qturn, usesub, facing;
    const char* map;
    SDL_Keycode key;
    int after;
    strings requests;
    strings spoken;
  } cases[] = {
      {"right past 359 gives 360", 0, 1, 359, "main", SDLK_d, 360, {"facing 360"}, {"360 degrees"}},
      {"then 0", 0, 1, 360, "main", SDLK_d, 0, {"facing 0"}, {"0 degrees"}},
      {"left from 0 gives 360", 0, 1, 0, "main", SDLK_a, 360, {"facing 360"}, {"360 degrees"}},
      {"then 359", 0, 1, 360, "main", SDLK_a, 359, {"facing 359"}, {"359 degrees"}},
      {"layout 0: the arrows", 0, 0, 10, "main", SDLK_RIGHT, 11, {"facing 11"}, {"11 degrees"}},
      {"layout 0: Left", 0, 0, 10, "main", SDLK_LEFT, 9, {"facing 9"}, {"9 degrees"}},
      {"lobby: not with D", 0, 1, 10, "lobby", SDLK_d, 10, {}, {}},
      {"lobby: with A", 0, 1, 10, "lobby", SDLK_a, 9, {"facing 9"}, {"9 degrees"}},
      // One key, one degree a frame: as fast as Q the other way.
      {"scheme 1: E turns once", 1, 1, 10, "main", SDLK_e, 11, {"facing 11"}, {"11 degrees"}},
      {"scheme 1: Q", 1, 1, 10, "main", SDLK_q, 9, {"facing 9"}, {"9 degrees"}},
  };
  g.speakdegree = 1;
  hold(SDLK_LSHIFT);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g.qturn = c.qturn;
    g.usesub = c.usesub;
    g.facing = c.facing;
    g.mapname = c.map;
    spoken();
    press({c.key});
    EXPECT_EQ(g.facing, c.after);
    EXPECT_EQ(requests(), c.requests);
    EXPECT_EQ(spoken(), c.spoken);
  }
  g.mapname = "main";
  g.qturn = 0;
  g.facing = 90;
  g.speakdegree = 0;
  for (SDL_Keycode key : {SDLK_d, SDLK_a}) press({key});
  EXPECT_TRUE(spoken().empty());
  EXPECT_EQ(requests(), (strings{"facing 91", "facing 90"}));
}

// Held with Shift, a fine-turn key repeats after 200 ms, then every
// turningtimeelapsing ms; without Shift it only restarts the axis timer.
TEST_F(controls_test, FineTurnRepeat) {
  g.turningtimeelapsing = 12;
  hold(SDLK_LSHIFT);
  hold(SDLK_d);
  for (auto [ms, facing] : std::initializer_list<std::pair<int, int>>{{0, 1}, {199, 1}, {1, 2}, {11, 2}, {1, 3}}) {
    after(ms);
    EXPECT_EQ(g.facing, facing) << "after " << ms << " ms more";
  }
  release(SDLK_d);
  release(SDLK_LSHIFT);
  frame();

  gm.turntimer.force(500);
  press({SDLK_a});  // a coarse turn; the left fine-turn trigger restarts the timer
  EXPECT_EQ(g.facing, 315);
  EXPECT_LT(gm.turntimer.elapsed(), 12);
}

// With Shift, the controller's right stick pushed half its travel or more
// turns a degree that way; a push just short of half does not turn.
TEST_F(controls_test, TheRightStickTurnsADegreeFromHalfItsTravel) {
  testsupport::virtual_joystick pad(3, 12, 1);
  frame();
  ASSERT_TRUE(g.stick.connected());
  const struct {
    Sint16 value;
    int facing;  // from 10
  } pushes[] = {{32767, 11}, {-32768, 9}, {16384, 11}, {-16384, 9}, {16383, 10}, {-16383, 10}};
  hold(SDLK_LSHIFT);
  for (const auto& p : pushes) {
    g.facing = 10;
    pad.set_axis(2, p.value);
    after(1000);
    pad.set_axis(2, 0);
    after(1000);  // centred again: no further turn
    EXPECT_EQ(g.facing, p.facing) << p.value;
  }
}

TEST_F(controls_test, MouseTurnsByThePixel) {
  g.usemouse = 1;
  struct step {
    int facing_before, movement, facing_after;
  };
  const auto turn = [](int movement) {
    gm.MOUSE_X = movement;
    mouse_turning(nullptr);
  };
  for (auto [before, movement, after] : {step{2, -5, 360}, step{358, 5, 0}, step{359, 1, 0}, step{0, -1, 360}}) {
    g.facing = before;
    g.mousex = 0;
    turn(movement);
    EXPECT_EQ(g.facing, after) << before << " + " << movement;
  }
  EXPECT_EQ(requests(), (strings{"facing 360", "facing 0", "facing 0", "facing 360"}));

  // The same movement again does not turn; 0 never does.
  g.facing = 100;
  g.mousex = 0;
  for (int movement : {4, 4, 4, 0, 5, 4}) turn(movement);
  EXPECT_EQ(g.facing, 113);
  EXPECT_EQ(g.mousex, 4);
  g.mapname = "lobby";
  turn(7);
  g.mapname = "main";
  g.usemouse = 0;
  turn(8);
  EXPECT_EQ(g.facing, 113);
  EXPECT_EQ(requests(), (strings{"facing 104", "facing 109", "facing 113"}));
}

TEST_F(controls_test, FacingReport) {
  g.facing = 93;
  g.can_move = false;
  g.mapname = "lobby";
  press({SDLK_f});
  EXPECT_EQ(spoken(), strings{"east at 93 degrees"});
  hold(SDLK_RSHIFT);
  g.aim = 1;
  press({SDLK_f});
  EXPECT_EQ(spoken(), strings{"half up"});
  release(SDLK_RSHIFT);
  // A language file's text is no format: its placeholders are filled as
  // plain text, in its own order, and nothing else in it is read.
  g.lngdata = "%s at %d degrees=%d Grad %%n %s\n";
  g.transcache.clear();
  press({SDLK_f});
  EXPECT_EQ(spoken(), strings{"93 Grad %%n east"});
  g.lngdata.clear();
  g.transcache.clear();
  EXPECT_TRUE(requests().empty());
}
