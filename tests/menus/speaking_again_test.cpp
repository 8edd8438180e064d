// A menu or question that is back after something else had the player's
// ear (a prompt, a menu opened inside it) says again what it is and where
// the player stands: the friends menu after its private-message prompt,
// the leave question after a menu opened inside it, the inventory menu
// after a record changed it meanwhile, with the count it has now.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "game/controls/inventory_keys.h"
#include "game/menus/server_menu.h"
#include "game/startup/leaving.h"
#include "globals/globals.h"
#include "tests/menus/menus_fixture.h"

using namespace menutest;

namespace {

// The lines spoken after the first line equal to `mark`, at most `count`.
std::vector<std::string> spoken_after(const std::vector<std::string>& lines, const std::string& mark,
                                      std::size_t count) {
  auto at = std::find(lines.begin(), lines.end(), mark);
  if (at == lines.end()) return {"(never said: " + mark + ")"};
  ++at;
  return {at, at + static_cast<std::ptrdiff_t>(std::min<std::size_t>(count, lines.end() - at))};
}

// A server menu that the scripted server opens inside whatever runs.
const std::string shop_menu = "launchmenu Arena[SPCE]shop shop Sword<sword<true\tShield<shield<true";

}  // namespace

// The private-message prompt, left empty or answered: the friends menu is
// back and says so before any key is pressed.
TEST_F(menus_test, FriendsMenuSpeaksAgainAfterThePrivateMessagePrompt) {
  const std::string prompt = "Type the private message you would like to send to bob.";
  struct row {
    const char* what;
    frame answer;
  };
  const std::vector<row> rows = {
      {"left empty", keys({SDLK_RETURN})},
      {"a message sent", type("see you")},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    speech_.clear();
    script({keys({SDLK_DOWN}), keys({SDLK_RETURN}), r.answer, idle(), idle(), idle()});
    serverside_menu("friendpmchoose", "Friends", "anna<anna<true\tbob<bob<true");
    // What the prompt says of the typed text comes first, then the menu.
    const std::vector<std::string> lines = speech_.lines();
    const auto asked = std::find(lines.begin(), lines.end(), prompt);
    ASSERT_NE(asked, lines.end());
    const std::vector<std::string> after = spoken_after({asked, lines.end()}, "Friends", 1);
    ASSERT_EQ(after.size(), 1u) << "the menu said nothing after the prompt";
    EXPECT_TRUE(after[0].starts_with("bob")) << after[0];
  }
}

// A server menu opened while the leave question waits: once it is closed
// the question is asked again, before it is answered.
TEST_F(menus_test, LeaveQuestionIsAskedAgainAfterAMenuInsideIt) {
  g.mapname = "lobby";
  script({act([this] {
            server_.send(0, shop_menu);
            apply_next(0);
          }),
          keys({SDLK_ESCAPE}), idle(), idle(), keys({SDLK_ESCAPE})});
  exitfunction();
  const std::vector<std::string> lines = speech_.lines();
  const auto shop = std::find(lines.begin(), lines.end(), "Arena shop");
  ASSERT_NE(shop, lines.end());
  const auto again = std::find(shop, lines.end(), leave_question);
  EXPECT_NE(again, lines.end()) << "not asked again";
  EXPECT_LT(again, std::find(shop, lines.end(), "canceled"));
  EXPECT_FALSE(g.x);
}

// A record that comes while a server menu runs inside the inventory menu:
// the inventory menu is back with the new entries and says the count it
// has now.
TEST_F(menus_test, InventoryMenuSpeaksItsCountNowWhenBack) {
  g.mapname = "lobby";
  g.can_move = true;
  g.jumping = false;
  g.inv = {{"pistol", 1}, {"rope", 2}};
  script({act([this] {
            server_.send(0, shop_menu);
            apply_next(0);
          }),
          act([this] {
            server_.send(19, R"({"pistol": 1, "rope": 2, "torch": 4})");
            apply_next(19);
          }),
          keys({SDLK_ESCAPE}), idle(), idle(), idle()});
  testsupport::push_key(SDLK_i);
  process_events();
  inventory_menu_key(nullptr);
  const std::vector<std::string> lines = speech_.lines();
  EXPECT_EQ(lines.front(), "Inventory menu. You have 2 items.");
  const auto shop = std::find(lines.begin(), lines.end(), "Arena shop");
  ASSERT_NE(shop, lines.end());
  const std::vector<std::string> after = spoken_after({shop, lines.end()}, "Inventory menu. You have 3 items.", 1);
  ASSERT_EQ(after.size(), 1u) << "the count now is not said";
  EXPECT_EQ(after[0], "pistol: You have 1.");
}
