#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/util/variable_management.h"
#include "game/startup/catalogues.h"

namespace {

// As the choosers split them.
std::vector<std::string> split_lines(const std::string& text) { return string_split(text, "\n"); }

}  // namespace

// The choosers split each catalogue at line breaks and offer the names in
// order: a lost or doubled break (above all where the wall part joins the
// floor part) would offer an empty or a run-together name.
TEST(catalogues, each_splits_into_its_distinct_names) {
  build_catalogues();
  struct catalogue_case {
    const char* name;
    const std::string& text;
    std::size_t count;
    const char* first;
    const char* last;
  };
  const std::vector<catalogue_case> cases = {
      {"tiletypes", tiletypes, 306, "appartment", "wallwoodpile"},
      {"srctypes", srctypes, 117, "airport", "water_ambience2"},
      {"dooropen", dooropen, 13, "dooropen", "dooropen13"},
      {"doorclose", doorclose, 6, "doorclose", "doorclose6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto names = split_lines(c.text);
    ASSERT_EQ(names.size(), c.count);
    EXPECT_EQ(names.front(), c.first);
    EXPECT_EQ(names.back(), c.last);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "a name twice";
    for (const auto& name : names) {
      EXPECT_FALSE(name.empty());
      EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << name;
    }
  }
}

// The floor chooser offers what does not begin with "wall", the wall chooser
// the rest; the two parts meet with exactly one break.
TEST(catalogues, tile_types_are_115_floors_then_191_walls) {
  build_catalogues();
  const auto names = split_lines(tiletypes);
  ASSERT_EQ(names.size(), 306u);
  EXPECT_EQ(names[114], "woodenfloor");
  EXPECT_EQ(names[115], "wallair");
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i].starts_with("wall"), i >= 115) << names[i];
}
