// Keys that work on the world modules: the look-around camera, the
// inventory keys and the Enter actions.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/util/buffer.h"
#include "game/world/inventory.h"
#include "game/world/map_access.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "tests/game_keys/keys_fixture.h"

namespace {

using strings = std::vector<std::string>;

class camera_keys : public keys_test {
 protected:
  camera_keys() {
    load_map(
        "platform:0:20:0:50:0:0:grass\n"
        "wall:0:20:0:50:-1:-1:wallstone\n"
        "staircase:5:5:5:5:0:0:wood:y\n");
    g.max.x = 20;
    g.max.y = 50;
    g.me = {12, 40, 0};
    g.camera = g.me;
    g.admin = g.builder = false;
    settle();
  }
  ~camera_keys() override { clear_map(); }
  void with_g(SDL_Keycode key) { press(key, {SDLK_g}); }
};

}  // namespace

// With G held the walking keys of the layout move the camera one tile
// within the map; the keys of the other layout do not.
TEST_F(camera_keys, MovesByTheLayoutsWalkingKeys) {
  const struct {
    int usesub;
    SDL_Keycode key;
    double x, y;
  } cases[] = {
      {0, SDLK_a, 11, 40},    {0, SDLK_d, 13, 40},    {0, SDLK_s, 12, 39},     {0, SDLK_w, 12, 41},
      {0, SDLK_LEFT, 12, 40}, {1, SDLK_LEFT, 11, 40}, {1, SDLK_RIGHT, 13, 40}, {1, SDLK_DOWN, 12, 39},
      {1, SDLK_UP, 12, 41},   {1, SDLK_a, 12, 40},
  };
  for (const auto& c : cases) {
    g.usesub = c.usesub;
    g.camera = g.me;
    testsupport::push_key_down(SDLK_g);
    press(c.key);
    EXPECT_EQ(g.camera.x, c.x) << c.usesub << " " << SDL_GetKeyName(c.key);
    EXPECT_EQ(g.camera.y, c.y) << c.usesub << " " << SDL_GetKeyName(c.key);
    testsupport::push_key_up(SDLK_g);
    press(SDLK_UNKNOWN);
    EXPECT_EQ(g.camera.x, 12) << "back on the player once G is up";
  }
}

TEST_F(camera_keys, StaysWithinTheMapAndOutOfWalls) {
  g.usesub = 0;
  g.me = {0, 50, 0};
  g.camera = g.me;
  testsupport::push_key_down(SDLK_g);
  press(SDLK_a);
  press(SDLK_w);
  EXPECT_EQ(g.camera.x, 0);
  EXPECT_EQ(g.camera.y, 50);
  // A wall below: the camera goes down, sounds, and comes back.
  press(SDLK_PAGEDOWN);
  EXPECT_EQ(g.camera.z, 0);
  // Nothing above: the camera rises without a bound.
  press(SDLK_PAGEUP);
  press(SDLK_PAGEUP);
  EXPECT_EQ(g.camera.z, 2);
  // On a staircase the level keys do nothing.
  g.camera = {5, 5, 0};
  press(SDLK_PAGEUP);
  EXPECT_EQ(g.camera.z, 0);
  testsupport::push_key_up(SDLK_g);
  press(SDLK_UNKNOWN);
}

// T with G held: an administrator hears the tile at the camera and the
// frame ends; anyone else's T is the wake-up request.
TEST_F(camera_keys, TheCameraReport) {
  connect();
  g.admin = true;
  EXPECT_TRUE(frame_ends_early(SDLK_t, {SDLK_g}));
  EXPECT_EQ(speech_.lines(), strings{"grass at 12 , 40, 0"});
  EXPECT_TRUE(server_.packets().empty());
}

TEST_F(camera_keys, AnyoneElsesTIsTheWakeUp) {
  connect();
  with_g(SDLK_t);
  EXPECT_EQ(requests_so_far(), strings{"wakeup"});
  EXPECT_EQ(speech_.lines(), strings{});
}

// N tells where the tracked point lies.
TEST_F(camera_keys, WhereTheTrackedPointIs) {
  g.tracked = true;
  g.trackx = 12;
  g.tracky = 45;
  g.trackz = 0;
  settle();
  press(SDLK_n);
  ASSERT_EQ(speech_.lines().size(), 1u);
  EXPECT_NE(speech_.lines()[0].find("5"), std::string::npos) << speech_.lines()[0];
}

TEST_F(camera_keys, NotWhileSpectating) {
  g.usesub = 0;
  g.watching = "ann";
  with_g(SDLK_a);
  EXPECT_EQ(g.camera.x, 12);
}

namespace {

class inventory_keys : public keys_test {
 protected:
  inventory_keys() {
    g.inv.clear();
    g.inv["water"] = 2;
    g.inv["pistol"] = 1;
    g.inv["cola"] = 3;
    g.invcategories.clear();
    g.invcategories["drinks"] = {"water", "cola"};
    g.invcategories["weapons"] = {"pistol"};
    g.invcategory = "weapons";
    g.zombie = g.jumping = g.falling = g.parachute = false;
    g.can_move = true;
  }
};

}  // namespace

TEST_F(inventory_keys, CategoriesAndStepping) {
  press(SDLK_3, {SDLK_LALT});
  EXPECT_EQ(g.invcategory, "drinks");
  EXPECT_EQ(current_item(), "water");
  press(SDLK_TAB);
  EXPECT_EQ(current_item(), "cola");
  press(SDLK_TAB, {SDLK_LSHIFT});
  EXPECT_EQ(current_item(), "water");
  press(SDLK_TAB, {SDLK_LALT});  // not here
  press(SDLK_3, {SDLK_LALT, SDLK_LSHIFT});
  EXPECT_EQ(current_item(), "water");
  g.zombie = true;
  press(SDLK_TAB);
  EXPECT_EQ(current_item(), "water");
  g.zombie = false;
  // Two category keys in one frame: both step, the last one stays.
  testsupport::push_key_down(SDLK_LALT);
  testsupport::push_key(SDLK_1);
  press(SDLK_2);
  testsupport::push_key_up(SDLK_LALT);
  EXPECT_EQ(g.invcategory, "ammos");
}

TEST_F(inventory_keys, FavouritesDroppingAndUsing) {
  connect();
  int saved = 0;
  g.writeprefs = [&] { ++saved; };
  press(SDLK_3, {SDLK_LALT});
  press(SDLK_u, {SDLK_LSHIFT});
  EXPECT_EQ(g.favoriitem, "water");
  EXPECT_EQ(saved, 1);
  press(SDLK_u);
  press(SDLK_BACKSPACE);
  press(SDLK_BACKSPACE, {SDLK_RSHIFT});
  press(SDLK_RETURN);
  press(SDLK_RETURN, {SDLK_LCTRL});  // nothing
  // Mid-air, held there: a slow frame must not let the jump come down
  // into a fall over this test's empty map.
  g.jumping = true;
  g.jumptime = 3'600'000;
  g.jumptimer.restart();
  press(SDLK_BACKSPACE);  // mid-air Backspace is the wall grab
  g.jumping = false;
  g.can_move = false;
  g.parachute = true;
  press(SDLK_RETURN);  // an open parachute still lets the item be used
  g.can_move = true;
  g.parachute = false;
  g.mapname = "lobby";
  press(SDLK_u);
  press(SDLK_BACKSPACE);
  press(SDLK_RETURN);
  EXPECT_EQ(requests_so_far(),
            (strings{"useitem water", "dropitem water", "dropall water", "useitem water", "useitem water"}));
}

TEST_F(inventory_keys, AltEnterTranslatesTheCurrentMessage) {
  connect();
  buffer_attach(g.buffers, g.bufferpos);
  g.buffers = {{"all", false, {"hola"}, 0}};
  g.bufferpos = 0;
  strings translated;
  buffer_hooks().translate = [&](const std::string& text) { translated.push_back(text); };
  press(SDLK_3, {SDLK_LALT});
  press(SDLK_RETURN, {SDLK_LALT, SDLK_LCTRL});
  EXPECT_EQ(translated, strings{"hola"});
  EXPECT_EQ(requests_so_far(), strings{});
}

// I opens the inventory menu (here: nothing to show) and ends the frame;
// not while the player cannot move or jumps.
TEST_F(inventory_keys, TheInventoryMenuKey) {
  g.inv.clear();
  g.can_move = false;
  press(SDLK_i);
  g.can_move = true;
  // The jump's own steps (one each 50 ms) are not what is tried here: on a
  // loaded machine the frame would end the jump and then take the key.
  g.jumptime = 1'000'000'000;
  g.jumping = true;
  press(SDLK_i);
  g.jumping = false;
  EXPECT_EQ(speech_.lines(), strings{});
  EXPECT_TRUE(frame_ends_early(SDLK_i));
  EXPECT_EQ(speech_.lines(), strings{"No items"});
  EXPECT_FALSE(g.invmenu);
}

// Shift+M opens the zone menu; a failure inside it is dropped and the
// frame goes on, but a return to the login passes through.
TEST_F(keys_test, TheZoneMenuKey) {
  g.mapzones = {"0:5:0:5:0:0:the yard:trackable"};
  g.trackx = -1;
  {
    answer_when_spoken menu(speech_, "Select a zone to track.", presses(SDLK_RETURN));
    press(SDLK_m, {SDLK_LSHIFT});
  }
  EXPECT_TRUE(g.tracked);
  EXPECT_EQ(g.trackx, 0);

  // The frame's own world update polls once; the menu's polls come after.
  int polls = 0;
  g.netloop = [&](bool, bool) {
    if (++polls > 1) throw std::runtime_error("broken message");
  };
  EXPECT_FALSE(frame_ends_early(SDLK_m, {SDLK_LSHIFT}));
  EXPECT_EQ(polls, 2);

  // That frame went on to its end and carried out the probe's leave,
  // which cleared the match; set the map up again.
  g.mapname = "main";
  g.mapzones = {"0:5:0:5:0:0:the yard:trackable"};
  polls = 0;
  g.netloop = [&](bool, bool) {
    if (++polls > 1) throw unwind_to_login{};
  };
  EXPECT_THROW(press(SDLK_m, {SDLK_LSHIFT}), unwind_to_login);
  testsupport::push_key_up(SDLK_LSHIFT);
}
