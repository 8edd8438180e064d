// Menus the server sends with nothing to show, while a menu of the match
// is open: the open menu stays as it was, entries, cursor and keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/game_module.h"
#include "game/menus/inventory_menu.h"
#include "game/menus/server_menu.h"
#include "globals/globals.h"
#include "tests/menus/menus_fixture.h"

using namespace menutest;

TEST_F(menus_test, EmptyMenuInsideAnotherLeavesItAsItWas) {
  struct outer_menu {
    std::string what;
    std::function<void()> open;
    std::vector<std::string> names;
    // Down and Enter in it, once the empty menu has come and gone.
    std::vector<std::string> requests;
    int invpos;
  };
  const std::vector<outer_menu> outers = {
      {"server menu", [] { serverside_menu("outer", "Outer", "One<one<true\tTwo<two<true"); }, {"one", "two"},
       {"outer two"}, -1},
      {"inventory", invmenu, {"pistol", "bandage"}, {}, 1},
  };
  const std::vector<std::string> empty_menus = {
      "launchmenu Nothing nothing ",
      "launchmenu Tabs tabs \t\t",
      "menueditline owner:tester\nowner:anna",
  };
  g.mapname = "lobby";
  for (const outer_menu& outer : outers) {
    for (const std::string& empty : empty_menus) {
      SCOPED_TRACE(outer.what + " / " + empty);
      g.inv = {{"pistol", 1}, {"bandage", 3}};
      g.invpos = -1;
      std::vector<std::string> before, after;
      int position_before = -2, position_after = -2;
      script({idle(), act([&] {
                before = item_names();
                position_before = gm.m.position;
                server_.send(0, empty);
                apply_next(0);
              }),
              idle(), act([&] {
                after = item_names();
                position_after = gm.m.position;
              }),
              keys({SDLK_DOWN}), keys({SDLK_RETURN})});
      outer.open();
      EXPECT_EQ(before, outer.names);
      EXPECT_EQ(after, outer.names);
      EXPECT_EQ(position_after, position_before);
      EXPECT_EQ(sent(), outer.requests);  // the empty menus send nothing
      EXPECT_EQ(g.invpos, outer.invpos);
    }
  }
}
