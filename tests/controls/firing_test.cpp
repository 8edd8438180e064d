// Firing both hands at their intervals, throwing, reloading, and the
// weapon action requests.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_module.h"
#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"

// Held, a weapon that is not automatic fires once; the next shot needs a
// new press.
TEST_F(controls_test, HeldSingleShotFiresOnce) {
  g.weapons = {"punch", "rifle"};
  g.w = 1;
  hold(SDLK_LCTRL);
  for (int i = 0; i < 3; ++i) {
    clock_.advance(1000);
    frame();
  }
  release(SDLK_LCTRL);
  frame();
  EXPECT_EQ(requests(), strings{"fire rifle"});
}

// A fast weapon's interval is a real number of milliseconds: a held
// automatic weapon fires once the whole milliseconds reach it.
TEST_F(controls_test, AutomaticFireCount) {
  g.weapons = {"smg"};
  g.firetime = 135.75;
  g.weaponauto = true;
  hold(SDLK_LCTRL);
  strings heard;
  for (int ms : {0, 135, 1, 100, 36, 136}) {
    after(ms);
    for (auto& r : requests()) heard.push_back(std::to_string(ms) + ":" + r);
  }
  EXPECT_EQ(heard, (strings{"0:fire smg", "1:fire smg", "36:fire smg", "136:fire smg"}));
}

// Held automatic weapons in both hands fire again in the frame their
// interval runs out, not a frame later; a millisecond short, they wait.
TEST_F(controls_test, AutomaticFireAtExactlyItsInterval) {
  g.weapons = {"smg"};
  g.weapons2 = {"uzi"};
  g.firetime = 100;
  g.firetime2 = 100;
  g.weaponauto = true;
  g.weaponauto2 = true;
  hold(SDLK_LCTRL);
  hold(SDLK_RCTRL);
  strings heard;
  for (int ms : {0, 100, 99, 1, 100}) {
    after(ms);
    for (auto& r : requests()) heard.push_back(std::to_string(ms) + ":" + r);
  }
  EXPECT_EQ(heard, (strings{"0:fire smg", "0:fire2 uzi", "100:fire smg", "100:fire2 uzi", "1:fire smg",
                            "1:fire2 uzi", "100:fire smg", "100:fire2 uzi"}));
}

TEST_F(controls_test, FireKeys) {
  struct fire_case {
    const char* what;
    std::vector<SDL_Keycode> held;
    std::vector<SDL_Keycode> pressed;
    bool weaponauto, weaponauto2, sitting;
    const char* map;
    strings requests;
    bool went_on;  // the frame reached the facing report
  } cases[] = {
      {"single shot on the press", {}, {SDLK_LCTRL}, false, false, false, "main", {"fire rifle"}, true},
      {"automatic weapon, press and release in one frame", {}, {SDLK_LCTRL}, true, false, false, "main",
       {"fire rifle"}, true},
      {"both hands, first hand first", {}, {SDLK_LCTRL, SDLK_RCTRL}, false, false, false, "main",
       {"fire rifle", "fire2 pistol"}, true},
      {"Shift: no shot, the frame ends", {SDLK_LSHIFT}, {SDLK_LCTRL}, false, false, false, "main", {}, false},
      {"right Alt: no shot, the frame goes on", {SDLK_RALT}, {SDLK_LCTRL}, false, false, false, "main", {}, true},
      {"right Alt fires the second hand", {SDLK_RALT}, {SDLK_RCTRL}, false, false, false, "main", {"fire2 pistol"},
       true},
      {"Shift with the second hand ends the frame", {SDLK_LSHIFT}, {SDLK_RCTRL}, false, false, false, "main", {},
       false},
      {"seated: only the first hand", {}, {SDLK_LCTRL, SDLK_RCTRL}, false, false, true, "main", {"fire rifle"}, true},
      {"lobby: no shot", {}, {SDLK_LCTRL, SDLK_RCTRL}, false, false, false, "lobby", {}, true},
  };
  g.weapons = {"punch", "rifle"};
  g.w = 1;
  g.weapons2 = {"feet", "pistol"};
  g.w2 = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g.weaponauto = c.weaponauto;
    g.weaponauto2 = c.weaponauto2;
    g.sitting = c.sitting;
    g.mapname = c.map;
    for (SDL_Keycode key : c.held) hold(key);
    // A late key shows whether the frame went on: the facing report, or
    // with Alt held the duck key.
    const bool alt = std::find(c.held.begin(), c.held.end(), SDLK_RALT) != c.held.end();
    for (SDL_Keycode key : c.pressed) testsupport::push_key(key);
    testsupport::push_key(alt ? SDLK_x : SDLK_f);
    clock_.advance(1000);
    frame();
    strings heard = requests();
    const bool went_on = alt ? g.ducking : !spoken().empty();
    if (alt) {
      std::erase(heard, "duck");
      g.ducking = false;
    }
    EXPECT_EQ(heard, c.requests);
    EXPECT_EQ(went_on, c.went_on);
    for (SDL_Keycode key : c.held) release(key);
    frame();
  }
}

// Shift with a Control key asks the weapon's action at most every 2000 ms.
TEST_F(controls_test, WeaponActionRequests) {
  hold(SDLK_LSHIFT);
  hold(SDLK_LCTRL);
  hold(SDLK_RCTRL);
  for (int ms : {0, 1000, 1000, 1}) after(ms);
  EXPECT_EQ(requests(), (strings{"weaponfire", "weaponfire2", "weaponfire", "weaponfire2"}));
}

TEST_F(controls_test, ThrowAndReloadKeys) {
  struct key_case {
    const char* what;
    std::vector<SDL_Keycode> held;
    SDL_Keycode key;
    const char* map;
    const char* watching;
    bool drawing;
    strings requests;
  } cases[] = {
      {"Shift+Space throws left", {SDLK_LSHIFT}, SDLK_SPACE, "lobby", "bob", false, {"throwweaponleft"}},
      {"Alt+Space throws right", {SDLK_LALT}, SDLK_SPACE, "main", "", false, {"throwweaponright"}},
      {"both", {SDLK_LALT, SDLK_RSHIFT}, SDLK_SPACE, "main", "", false, {"throwweaponleft", "throwweaponright"}},
      {"R reloads", {}, SDLK_r, "main", "", false, {"reload"}},
      {"Shift+R unloads", {SDLK_LSHIFT}, SDLK_r, "main", "", false, {"unload"}},
      {"Alt+R nothing", {SDLK_LALT}, SDLK_r, "main", "", false, {}},
      {"lobby: nothing", {}, SDLK_r, "lobby", "", false, {}},
      {"watching: nothing", {}, SDLK_r, "main", "bob", false, {}},
      {"drawing: nothing", {}, SDLK_r, "main", "", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g.mapname = c.map;
    g.watching = c.watching;
    g.drawing = c.drawing;
    for (SDL_Keycode key : c.held) hold(key);
    press({c.key});
    EXPECT_EQ(requests(), c.requests);
    for (SDL_Keycode key : c.held) release(key);
    frame();
  }
}

// The controller's mapped buttons fire, reload, jump and step through the
// inventory; an action without a button does nothing; its sticks walk and,
// with Shift, turn by a degree.
TEST_F(controls_test, TheController) {
  testsupport::virtual_joystick pad(3, 12, 1);
  frame();
  ASSERT_TRUE(g.stick.connected());
  g.jcontrols = {{"fire", 2}, {"reload", 3}, {"jump", 4}};
  for (int button : {2, 3, 4, 5}) {
    pad.set_button(button, true);
    after(1000);
    pad.set_button(button, false);
    after(0);
  }
  EXPECT_TRUE(g.jumping);
  // The jump has begun: the world's first rise follows the button.
  EXPECT_EQ(requests(), (strings{"fire punch", "reload", "jump", "move_to_a 0 0 1"}));
  g.jumping = false;

  // Its two inventory buttons step forward and back through the category.
  g.inv = {};
  g.inv["pistol"] = 1;
  g.inv["knife"] = 2;
  g.inv["rifle"] = 3;
  g.invcategories["weapons"] = {"pistol", "knife", "rifle"};
  g.invcategory = "weapons";
  g.jcontrols = {{"inv1", 6}, {"inv2", 7}};
  spoken();
  for (int button : {6, 6, 7}) {
    pad.set_button(button, true);
    after(0);
    pad.set_button(button, false);
    after(0);
  }
  EXPECT_EQ(spoken(), (strings{"pistol: 1", "knife: 2", "pistol: 1"}));

  g.me = {5, 5, 0};
  pad.set_axis(1, -32768);  // pushed forward
  after(1000);
  pad.set_axis(1, 16383);  // not quite half back: no step
  after(1000);
  pad.set_axis(1, 0);
  EXPECT_EQ(g.me, (vector{5, 6, 0}));
  hold(SDLK_LSHIFT);
  pad.set_axis(2, 32767);
  after(0);
  EXPECT_EQ(g.facing, 1);
  after(13);
  EXPECT_EQ(g.facing, 2);
  pad.set_axis(2, 0);
  strings heard = requests();
  std::erase_if(heard, [](const std::string& r) { return r.starts_with("move_to_a"); });
  EXPECT_EQ(heard, (strings{"facing 1", "facing 2"}));
}
