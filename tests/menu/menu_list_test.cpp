// Entries, options and reset: the operations used while a menu is idle.

#include <gtest/gtest.h>

#include <stdexcept>

#include "globals/globals.h"
#include "menu/frontend_menu.h"
#include "menu/menu.h"
#include "tests/menu/menu_fixture.h"

namespace {

using sorvel::menu;

// Indexes from 1 count from the front, while 0 and below count back from the last entry. With two
// entries, 0 is entry 2 and -1 is entry 1. So 3 and -2 are the nearest indexes outside at either
// end, and both must throw.
TEST(MenuList, ItemNamesByOneBasedIndexWithZeroAsLast) {
  menu m;
  m.add_item_tts("Yes", "yes");
  m.add_item_tts("No", "no");
  struct row {
    int index;
    const char* name;
    const char* text;
  };
  for (const row& r : {row{1, "yes", "Yes"}, row{2, "no", "No"}, row{0, "no", "No"}, row{-1, "yes", "Yes"}}) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(m.get_item_name(r.index), r.name);
    EXPECT_EQ(m.get_item_text(r.index), r.text);
  }
  for (int bad : {3, -2, 1000, -1000}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(m.get_item_name(bad), std::out_of_range);
    EXPECT_THROW(m.get_item_text(bad), std::out_of_range);
  }
  menu empty;
  // With no entries, 0 has no last entry to stand for, so it throws like the others.
  for (int index : {0, 1, -1}) EXPECT_THROW(empty.get_item_name(index), std::out_of_range);
}

TEST(MenuList, EntriesKeepTheirKindOrderAndDuplicates) {
  menu m;
  // Cleared by hand, so the checks below can tell an add that was turned down from one that
  // changed the list.
  m.dirty = false;
  m.add_item_tts("", "nothing");  // an empty text adds nothing
  EXPECT_TRUE(m.items.empty());
  EXPECT_FALSE(m.dirty);

  // A sound entry keeps its file name in `text`, which is why its first letter below is "d".
  m.add_item("door1.ogg", "door1");
  m.add_item_tts("Same", "twin");
  m.add_item_tts("Same", "twin", false);
  m.add_item_tts("Unset", "unset", std::nullopt);
  ASSERT_EQ(m.items.size(), 4u);
  EXPECT_TRUE(m.dirty);
  EXPECT_EQ(m.items[0].text, "door1.ogg");
  EXPECT_FALSE(m.items[0].is_tts);
  EXPECT_TRUE(m.items[1].is_tts);
  EXPECT_TRUE(m.items[1].enabled);
  EXPECT_FALSE(m.items[2].enabled);
  EXPECT_FALSE(m.items[3].enabled);  // an unset flag cannot be chosen
  EXPECT_EQ(m.get_item_name(2), "twin");
  EXPECT_EQ(m.get_item_name(3), "twin");
  // One small letter per entry, in the order of `items`: the twins give two "s", not one.
  EXPECT_EQ(m.first_letters, (std::vector<std::string>{"d", "s", "s", "u"}));
  EXPECT_EQ(m.position, -1);  // adding never selects
}

TEST(MenuList, ResetReturnsToAMenuBuiltWithoutOptions) {
  // Designated initializers must follow the order in which the options are declared.
  menu m({.callback2 = [] {}, .music = "menumus.ogg", .wrap = true});
  m.return_type = sorvel::menu_object;
  m.add_item_tts("One", "1");
  m.add_item_tts("Two", "2");
  m.position = 1;
  m.sndtxt = "shop";
  m.enable_first_letter_navigation = false;
  // This copy keeps the old pool alive through the reset. Were it freed, a new pool could land at
  // the same address and the comparison at the end would prove nothing.
  const auto old_pool = m.pool;

  m.reset(true);
  EXPECT_FALSE(m.wrap);
  EXPECT_TRUE(m.music.empty());
  EXPECT_FALSE(m.callback2);
  EXPECT_EQ(m.return_type, sorvel::menu_index);
  EXPECT_EQ(m.position, -1);
  EXPECT_TRUE(m.items.empty());
  EXPECT_TRUE(m.first_letters.empty());
  EXPECT_TRUE(m.sndtxt.empty());
  EXPECT_TRUE(m.enable_first_letter_navigation);
  ASSERT_TRUE(m.pool);
  EXPECT_NE(m.pool, old_pool);
}

// `setupmenu` takes no menu: it works on whichever was reset last, so the order of the two resets
// decides that `login_menu` changes and `game_menu` does not.
TEST(FrontendMenu, SetupPreparesTheMenuResetLast) {
  frontend::menu game_menu;
  frontend::menu login_menu;
  game_menu.reset(true);
  login_menu.reset(true);
  frontend::setupmenu(true, false, false, true, false);
  EXPECT_TRUE(login_menu.wrap);
  EXPECT_FALSE(login_menu.enable_first_letter_navigation);
  EXPECT_FALSE(login_menu.allow_escape);
  EXPECT_EQ(login_menu.enter_sound, frontend::menu_enter_sound);
  EXPECT_FALSE(game_menu.wrap);
  EXPECT_TRUE(game_menu.enter_sound.empty());

  // Re-opening a menu where it was left plays no opening sound.
  game_menu.reset(true);
  frontend::setupmenu(false, true, true, true, true);
  EXPECT_TRUE(game_menu.open_sound.empty());
  EXPECT_EQ(game_menu.click_sound, frontend::menu_click_sound);

  // A menu that is gone is never prepared.
  {
    // The inner scope destroys the menu that was reset last. The pointer must then become null,
    // not fall back to `game_menu`, which is still alive, and `setupmenu` must cope with having no
    // menu.
    frontend::menu temporary;
    temporary.reset(true);
  }
  EXPECT_EQ(frontend::last_reset_menu(), nullptr);
  frontend::setupmenu();
}

}  // namespace

namespace {

using sorvel::menu;

TEST(MenuList, ItemTextsInThePlayersLanguage) {
  build_globals();
  // `g` outlives this test, so the table is emptied again at the end; otherwise later tests would
  // get German texts.
  g.lngdata = "Start game=Spiel starten\nOptions=Optionen\n";
  g.transcache.clear();
  menu m;
  m.add_item_tts("Start game", "start");
  m.add_item_tts("Exit", "exit");  // no translation: as given
  EXPECT_EQ(m.get_item_text(1), "Spiel starten");
  // Only the text is translated. The name stays as given, so code that compares names works in
  // every language.
  EXPECT_EQ(m.get_item_name(1), "start");
  EXPECT_EQ(m.get_item_text(2), "Exit");
  g.lngdata.clear();
  g.transcache.clear();
}

}  // namespace
