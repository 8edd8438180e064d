// A change in the settings menu that cannot be saved is told at each
// change, after the entry's new value: the failed save itself is said only
// once a run, so from the second lost change on the player heard nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/util/savedata.h"
#include "game/menus/settings_entries.h"
#include "game/menus/settings_menu.h"
#include "game/startup/preferences.h"
#include "globals/globals.h"
#include "menu/settings_menu.h"
#include "tests/menus/menus_fixture.h"
#include "tests/support/temp_dirs.h"

using namespace menutest;

namespace {

class settings_unsaved_test : public menus_test {
 protected:
  settings_unsaved_test() {
    // A file where the settings folder should be: no save can succeed, for
    // root as for anyone.
    testsupport::write_file(folder_ / "kalvora", "not a folder");
    g.sd = savedata((folder_ / "kalvora" / "settings.dat").string());
    g.writeprefs = writeprefs;
    frontend::option_menu() = settings_menu;
  }
  ~settings_unsaved_test() override { frontend::option_menu() = nullptr; }

  testsupport::temp_dir folder_;
};

}  // namespace

TEST_F(settings_unsaved_test, EveryChangeThatIsLostIsToldAfterItsEntry) {
  const setting_entry* walk = find_setting("usesub");
  ASSERT_NE(walk, nullptr);
  g.inthegame = true;
  g.usesub = 1;
  server_.send(0, "opensettings");
  // Two changes that are lost, then one that is saved.
  script({idle(), keys({SDLK_RETURN}), idle(), keys({SDLK_RETURN}), idle(),
          act([this] { g.sd = savedata((folder_ / "settings.dat").string()); }), keys({SDLK_RETURN}), idle(),
          keys({SDLK_ESCAPE})});
  apply_next(0);
  ASSERT_TRUE(speech_.wait_for(walk->label + ": off"));

  const auto lines = speech_.lines();
  std::vector<std::string> after_each;  // what followed each change's entry text
  for (auto line = lines.begin(); line != lines.end(); ++line)
    if (line->starts_with(walk->label + ": "))
      after_each.push_back(std::next(line) == lines.end() ? "" : *std::next(line));
  // The menu's opening line says the entry too; the three changes follow.
  ASSERT_GE(after_each.size(), 3u);
  after_each.erase(after_each.begin(), after_each.end() - 3);
  EXPECT_EQ(after_each[0], settings_not_saved);
  EXPECT_EQ(after_each[1], settings_not_saved);
  EXPECT_NE(after_each[2], settings_not_saved) << "a change that was saved is not lost";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), settings_not_saved), 2)
      << "once for each lost change: " << testing::PrintToString(lines);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "settings.dat"));
}
