// The two hands: key 1, the quick slots of both hands, storing them, and
// cycling with the wheel.
#include <gtest/gtest.h>

#include "engine/input/events.h"
#include "game/game_module.h"
#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"

namespace {

void own(std::initializer_list<const char*> items) {
  g.inv.clear();
  for (const char* item : items) g.inv[item] = 1;
}

}  // namespace

TEST_F(controls_test, KeyOneDrawsTheFists) {
  g.weapons = {"punch", "rifle"};
  g.w = 1;
  g.weapondrawtimer.force(50);
  press({SDLK_1});
  EXPECT_EQ(g.weapons, (strings{"punch", "rifle", "punch"}));
  EXPECT_EQ(g.w, 2);
  clock_.advance(49);
  press({SDLK_1});  // within 50 ms
  g.mapname = "minecraft_hills";
  clock_.advance(1);
  press({SDLK_1});
  EXPECT_EQ(g.weapons.back(), "punch");
  for (const char* map : {"lobby", "one_shot_one_kill_2"}) {
    g.mapname = map;
    clock_.advance(100);
    press({SDLK_1});
  }
  g.mapname = "main";
  for (auto* flag : {&g.sitting, &g.reloading, &g.drawing, &g.zombie}) {
    *flag = true;
    clock_.advance(100);
    press({SDLK_1});
    *flag = false;
  }
  clock_.advance(100);
  hold(SDLK_LALT);
  press({SDLK_1});
  EXPECT_EQ(requests(), (strings{"draw punch", "draw stick"}));
  // Alt+1 also picks the inventory's first category, which is empty here.
  EXPECT_EQ(spoken(), (strings{"punch", "punch", "You have no weapons."}));
}

TEST_F(controls_test, QuickSlotsOfTheFirstHand) {
  own({"rifle", "pistol", "knife"});
  g.focus2 = "rifle";
  g.focus3 = "pistol";
  g.focus5 = "grenade";  // none in the inventory
  g.weapons2 = {"feet", "pistol"};
  g.w2 = 1;
  press({SDLK_4, SDLK_5});  // an empty slot and a weapon not owned
  EXPECT_TRUE(requests().empty());
  // Two keys in one frame: both drawn in key order; pistol was in the
  // second hand, which rests.
  press({SDLK_3, SDLK_2});
  EXPECT_EQ(requests(), (strings{"draw rifle", "draw pistol", "unequip2"}));
  EXPECT_EQ(g.weapons, (strings{"punch", "rifle", "pistol"}));
  EXPECT_EQ(g.w, 2);
  EXPECT_EQ(g.w2, 0);
  press({SDLK_3});
  EXPECT_EQ(spoken(), (strings{"rifle", "pistol", "You already draw this weapon."}));
  // While the server forbids drawing, a second hand holding a listed weapon
  // refuses silently and ends the frame.
  gm.cannotdraw = {"feet"};
  g.candraw = false;
  hold(SDLK_f);  // the facing report shows whether the frame went on
  press({SDLK_2});
  release(SDLK_f);
  EXPECT_EQ(spoken(), strings{});
  gm.cannotdraw.clear();
  press({SDLK_2});
  EXPECT_EQ(requests(), strings{"draw rifle"});
  g.candraw = true;
  gm.cannotdraw.clear();
}

TEST_F(controls_test, StoringQuickSlots) {
  with_sounds();
  g.weapons = {"punch", "rifle"};
  g.w = -1;  // the last weapon
  hold(SDLK_LSHIFT);
  press({SDLK_2, SDLK_0});
  EXPECT_EQ(g.focus2, "rifle");
  EXPECT_EQ(g.focus0, "rifle");
  EXPECT_EQ(spoken(), (strings{"rifle set on this number", "rifle set on this number"}));
  EXPECT_EQ(sounds(), (strings{"fwhisper.wav", "fwhisper.wav"}));
  g.zombie = true;  // storing does not mind
  g.weapons = {"claws"};
  g.w = 0;
  press({SDLK_3});
  EXPECT_EQ(g.focus3, "claws");
  for (const char* weapon : {"punch", "dummy"}) {
    g.weapons = {weapon};
    press({SDLK_4});
  }
  g.weapons.clear();  // no weapon at all
  press({SDLK_4});
  EXPECT_EQ(g.focus4, "");
  g.weapons = {"rifle"};
  g.sitting = true;
  press({SDLK_5});
  g.sitting = false;
  hold(SDLK_LALT);
  press({SDLK_5});  // Shift+Alt draws instead
  EXPECT_EQ(g.focus5, "");
  EXPECT_TRUE(requests().empty());
}

TEST_F(controls_test, SecondHand) {
  own({"rifle", "pistol"});
  g.focus3 = "rifle";
  g.focus5 = "pistol";
  g.weapons = {"punch", "rifle"};
  g.w = 1;
  g.weapons2 = {"feet", "feet"};
  g.w2 = 1;
  hold(SDLK_LSHIFT);
  hold(SDLK_LALT);
  press({SDLK_1});  // the second hand rests first
  EXPECT_FALSE(reached_world_update());
  EXPECT_EQ(g.w2, 0);
  g.sitting = true;
  press({SDLK_1});  // then the feet, also seated
  g.sitting = false;
  EXPECT_EQ(g.weapons2.back(), "feet");
  EXPECT_EQ(g.w2, 2);
  press({SDLK_3, SDLK_5});  // the first hand held rifle: it rests
  EXPECT_EQ(g.weapons2, (strings{"feet", "feet", "feet", "rifle", "pistol"}));
  EXPECT_EQ(g.w2, 4);
  EXPECT_EQ(g.w, 0);
  release(SDLK_LALT);
  g.zombie = true;
  press({SDLK_1});  // Shift+1 as a zombie: nothing, the frame ends
  EXPECT_FALSE(reached_world_update());
  g.zombie = false;
  press({SDLK_1});
  EXPECT_EQ(requests(), (strings{"unequip2", "draw2 feet", "draw2 rifle", "unequip", "draw2 pistol", "unequip"}));
  EXPECT_EQ(spoken(), (strings{"feet", "rifle", "pistol"}));
}

// Wheel down and up walk the gun list, skipping what the inventory lacks;
// at an end the frame ends and the wheel flag is used up.
TEST_F(controls_test, WeaponCycling) {
  g.usemouse = 1;
  gm.guns = {"axe", "bow", "crossbow"};
  g.ww = 0;
  own({"crossbow"});
  const auto wheel = [this](int y) {
    testsupport::push_wheel(y);
    frame();  // the world update reads the wheel
    frame();  // the cycling acts on it
  };
  wheel(-1);
  EXPECT_EQ(g.ww, 2);
  EXPECT_EQ(g.weapons.back(), "crossbow");
  wheel(-1);  // nothing further
  EXPECT_FALSE(reached_world_update());
  frame();
  EXPECT_TRUE(reached_world_update());  // the flag did not stay
  wheel(1);  // bow lacking, axe lacking
  EXPECT_EQ(g.ww, 2);
  own({"crossbow", "axe"});
  g.sitting = true;
  wheel(1);
  g.sitting = false;
  wheel(1);
  EXPECT_EQ(g.ww, 0);
  gm.guns = {"feet", "punch"};
  g.ww = 5;  // beyond a shortened list: the walk starts at its end
  wheel(1);
  EXPECT_EQ(g.ww, 1);
  wheel(-1);
  EXPECT_EQ(requests(), (strings{"draw crossbow", "draw axe", "draw punch"}));
  g.can_move = false;  // cycling does not need it
  gm.guns = {"feet", "punch"};
  g.ww = -1;
  wheel(-1);
  EXPECT_EQ(requests(), strings{"draw feet"});
}
