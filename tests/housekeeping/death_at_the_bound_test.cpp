// A death while the server has nested its menus as deep as they go: the
// player still hears it and is still asked, and a second death then
// starts the wait again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/timer/timer.h"
#include "game/game_module.h"
#include "game/menus/menu_depth.h"
#include "game/menus/server_menu.h"
#include "game/menus/server_menu_stack.h"
#include "game/netmsg/movement_sounds.h"
#include "game/netmsg/netloop.h"
#include "globals/globals.h"
#include "tests/housekeeping/housekeeping_fixture.h"

using testsupport::push_key;

// Everything runs inside one serverside_menu call: each open menu calls g.netloop, which opens the
// next menu or starts the death, so the frames nest and unwind in reverse order.
TEST_F(housekeeping_test, DeathAtTheMenuBoundStillAsks) {
  const netmessage die{0, "die", {"die"}};
  const std::vector<std::string> dying = {"misc331.ogg", "misc333.ogg", "misc334.ogg"};
  clear_server_menus();
  gm.m.reset(true);
  // Both calls also empty what they report, so later reads hold only what this test causes.
  new_sounds();
  sent();

  enum class phase { nesting, dying, over } now = phase::nesting;
  int frames = 0, opened = 0, depth_at_death = -1, depth_in_death = -1;
  bool second_die_sent = false, chosen = false;
  std::vector<std::string> first_death_sounds, second_death_sounds;
  timer since_second_die;
  std::int64_t waited_after_second_die = -1;
  g.netloop = [&](bool, bool) {
    // The count is shared by all nested loops, so a menu stuck at any level ends the test.
    if (++frames > 20000) throw std::runtime_error("the menus never close");
    switch (now) {
      case phase::nesting:
        if (open_menu_depth() < max_menu_depth) {
          // Returns only when this menu has closed, with the phase already moved on; the frame
          // must then do nothing more.
          serverside_menu("m" + std::to_string(opened++), "Nested", "X1<x1<true");
          return;
        }
        depth_at_death = open_menu_depth();
        new_sounds();  // those of the menus
        // Set before die_message, because the death runs its own frames through this same lambda
        // before that call returns.
        now = phase::dying;
        die_message(die);
        now = phase::over;
        return;
      case phase::dying: {
        const bool asking = gm.m.items.size() == 2 && gm.m.items[1].name == "lobby";
        // Empty names mark the first dying frame. They are read before the second die, which would
        // otherwise mix its sounds in.
        if (first_death_sounds.empty()) {
          first_death_sounds = new_sound_names();
          depth_in_death = open_menu_depth();
        }
        if (!asking) {
          if (!second_die_sent) {
            second_die_sent = true;
            die_message(die);  // while the first one waits
            second_death_sounds = new_sound_names();
            since_second_die.restart();
          }
          // The clock moves only here, so seven such frames make the 3500 ms checked below.
          clock_.advance(500);
          return;
        }
        if (waited_after_second_die < 0) waited_after_second_die = since_second_die.elapsed();
        if (!chosen) {
          // Down moves from "watch" to "lobby", hence regenerate2. Sent once, so no spare key
          // reaches the menus around.
          push_key(SDLK_DOWN);
          push_key(SDLK_RETURN);
          chosen = true;
        }
        return;
      }
      case phase::over:
        push_key(SDLK_ESCAPE);  // each menu around it closes in turn
        return;
    }
  };
  speech_.clear();
  serverside_menu("top", "Top", "X1<x1<true");

  EXPECT_EQ(depth_at_death, max_menu_depth);
  EXPECT_EQ(depth_in_death, max_menu_depth + 1);
  EXPECT_EQ(open_menu_depth(), 0);
  EXPECT_EQ(first_death_sounds, dying);
  EXPECT_EQ(second_death_sounds, dying);
  // The initial -1 also fails here if the menu never asked.
  EXPECT_GE(waited_after_second_die, 3500);
  const std::vector<std::string> spoken = speech_.lines();
  EXPECT_EQ(std::count(spoken.begin(), spoken.end(), "You are dead."), 2);
  EXPECT_EQ(std::count(spoken.begin(), spoken.end(), "Respawning"), 1);
  // One choice answers both deaths, before every menu around it closes.
  const std::vector<std::string> requests = sent();
  // Guards the begin() + 2 below against a shorter list.
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(requests.begin(), requests.begin() + 2),
            (std::vector<std::string>{"R regenerate2", "R aim 0"}));
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "R regenerate2"), 1);
  // The outermost menu closes last, so its answer ends the list.
  EXPECT_EQ(requests.back(), "R top back");
}
