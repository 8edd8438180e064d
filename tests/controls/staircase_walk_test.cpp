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
