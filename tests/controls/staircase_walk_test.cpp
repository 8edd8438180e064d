// Up the practice match's staircase and back down, step by step through the
// frame's walk keys: each tile of the way is at one height whichever way the
// player crosses it.
#include <gtest/gtest.h>

#include <map>

#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"
#include "tests/support/practice_match.h"

class staircase_walk : public controls_test {
 protected:
  // Holds `key` until the player reaches `stop_y` (or far more steps than
  // the way has), noting the height at each y the player steps onto.
  std::map<int, double> walk_to(SDL_Keycode key, int stop_y) {
    std::map<int, double> heights;
    hold(key);
    for (int steps = 0; steps < 100 && static_cast<int>(g.me.y) != stop_y; ++steps) {
      after(1000);
      heights[static_cast<int>(g.me.y)] = g.me.z;
    }
    release(key);
    after(1000);
    return heights;
  }
};

TEST_F(staircase_walk, EachTileHasOneHeightUpAndDown) {
  load_map(testsupport::practice::map_text());
  g.me = {16, 18, 0};
  g.facing = 0;
  const std::map<int, double> up = walk_to(SDLK_UP, 26);
  ASSERT_EQ(g.me, (vector{16, 26, 5}));
  const std::map<int, double> down = walk_to(SDLK_DOWN, 18);
  ASSERT_EQ(g.me, (vector{16, 18, 0}));
  for (int y = 19; y <= 25; ++y) {
    SCOPED_TRACE(y);
    ASSERT_TRUE(up.contains(y) && down.contains(y));
    EXPECT_EQ(up.at(y), down.at(y));
  }
  // Five steps up, one level each, from the paving to the landing.
  EXPECT_EQ(up.at(19), 0);
  EXPECT_EQ(up.at(20), 1);
  EXPECT_EQ(up.at(24), 5);
  EXPECT_EQ(up.at(25), 5);
}

// A staircase's axis is whatever text the server sent. One that is neither
// "x" nor "y" has no way up: a walk over it keeps the level walked on, onto
// it, along it and off it, reversed or not.
TEST_F(staircase_walk, AnUnknownAxisNeitherClimbsNorDescends) {
  struct row {
    const char* tail;  // the staircase line's axis and reverse fields
    double level;      // the level walked on: the ground, or the body above it
    int from_y, to_y;
  };
  for (const row& r : {row{"z", 0, 2, 13}, row{"", 0, 2, 13}, row{"X", 0, 2, 13}, row{"z:1", 0, 2, 13},
                       row{"z:1", 1, 6, 9}, row{"diagonal:1", 1, 6, 9}}) {
    SCOPED_TRACE(std::string("axis \"") + r.tail + "\" on level " + std::to_string(static_cast<int>(r.level)));
    load_map(std::string("platform:0:20:0:20:0:0:concrete\n"
                         "staircase:5:7:5:10:0:4:concrete2:") +
             r.tail +
             "\n"
             "platform:5:7:5:10:1:5:concrete2\n");
    g.me = {6, static_cast<double>(r.from_y), r.level};
    g.facing = 0;
    const std::map<int, double> heights = walk_to(SDLK_UP, r.to_y);
    EXPECT_EQ(g.me, (vector{6, static_cast<double>(r.to_y), r.level}));
    EXPECT_EQ(heights.size(), static_cast<size_t>(r.to_y - r.from_y));
    for (const auto& [y, z] : heights) EXPECT_EQ(z, r.level) << "at y " << y;
  }
}
