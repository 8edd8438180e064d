// The player's walk step and the look-around camera.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/world/world_fixture.h"

namespace {

const char* walk_map =
    "platform:0:20:0:20:0:0:wood\n"
    "platform:0:20:0:20:1:1:stone\n"
    "wall:8:8:0:20:0:5:wallbrick\n"
    "staircase:3:3:10:14:0:1:stone:y\n"
    "hidden_area:15:16:15:16:0:0\n";

bool has_step(const std::vector<std::string>& sounds, const std::string& surface) {
  return std::any_of(sounds.begin(), sounds.end(),
                     [&](const std::string& s) { return s.starts_with(surface + "step"); });
}

}  // namespace

class walk : public world_test {};

TEST_F(walk, StepsUnderTheMapsRules) {
  load_map(walk_map);
  struct step_case {
    vector from;
    int facing, direction;
    vector to;  // equal to `from` when blocked
    const char* heard;
  };
  const step_case cases[] = {
      {{5, 5, 0}, 0, Forward, {5, 6, 0}, "wood"},
      {{5, 5, 0}, 0, Backward, {5, 4, 0}, "wood"},
      {{5, 5, 0}, 0, Left, {4, 5, 0}, "wood"},
      {{5, 5, 0}, 0, Right, {6, 5, 0}, "wood"},
      {{5, 5, 0}, 90, Forward, {6, 5, 0}, "wood"},
      {{5, 5, 0}, 45, Forward, {6, 6, 0}, "wood"},
      {{5, 5, 0}, 180, Left, {6, 5, 0}, "wood"},
      // A wall ahead: no step, the wall is heard.
      {{7, 5, 0}, 90, Forward, {7, 5, 0}, "wallbrick.ogg"},
      {{9, 5, 0}, 0, Left, {9, 5, 0}, "wallbrick.ogg"},
      // Up the staircase along y, one level per step; down it backwards.
      {{3, 9, 0}, 0, Forward, {3, 10, 1}, "stone"},
      {{3, 11, 1}, 180, Forward, {3, 10, 0}, "stone"},
      // Across it: the height stays.
      {{2, 11, 0}, 90, Forward, {3, 11, 0}, "stone"},
  };
  for (const auto& c : cases) {
    g.p.destroy_all();
    g.me = c.from;
    g.facing = c.facing;
    const bool blocked = c.to == c.from;
    EXPECT_EQ(move_player(c.direction), !blocked) << c.from.x << "," << c.from.y << " " << c.facing;
    EXPECT_EQ(g.me, c.to) << c.from.x << "," << c.from.y << " " << c.facing;
    const auto heard = pool_sounds();
    const std::string want = c.heard;
    if (want.ends_with(".ogg"))
      EXPECT_EQ(heard, std::vector<std::string>{want});
    else
      EXPECT_TRUE(has_step(heard, want)) << c.from.x << "," << c.from.y;
    const auto sent = take_requests();
    if (blocked)
      EXPECT_TRUE(sent.empty());
    else
      EXPECT_EQ(sent, std::vector<std::string>{"move_to_a " + std::to_string(int(c.to.x)) + " " +
                                               std::to_string(int(c.to.y)) + " " +
                                               std::to_string(int(c.to.z))});
  }
  // Up and Down are climbs of their own: move_player leaves them alone.
  g.me = vector(5, 5, 0);
  EXPECT_FALSE(move_player(Up));
  EXPECT_FALSE(move_player(Down));
  EXPECT_EQ(g.me, vector(5, 5, 0));
}

TEST_F(walk, StepWhereNoTileIsHeardAsNothing) {
  load_map(walk_map);
  g.me = vector(30, 30, 0);
  g.facing = 0;
  EXPECT_TRUE(move_player(Forward));  // the fall check decides what follows
  EXPECT_TRUE(pool_sounds().empty());
  EXPECT_EQ(take_requests(), std::vector<std::string>{"move_to_a 30 31 0"});
}

TEST_F(walk, Camera) {
  load_map(walk_map);
  g.camera = vector(5, 5, 0);
  struct cam_case {
    int direction;
    vector to;
  };
  const cam_case moves[] = {{Left, {4, 5, 0}}, {Right, {5, 5, 0}}, {Forward, {5, 6, 0}},
                            {Backward, {5, 5, 0}}};
  for (const auto& c : moves) {
    g.p.destroy_all();
    cameramove(c.direction);
    EXPECT_EQ(g.camera, c.to);
    EXPECT_TRUE(has_step(pool_sounds(), "wood"));
  }
  EXPECT_EQ(gct(), "wood");
  g.camera = vector(8, 3, 2);
  EXPECT_EQ(gct(), "wallbrick");
  g.p.destroy_all();
  playcamera();
  EXPECT_EQ(pool_sounds(), std::vector<std::string>{"wallbrick.ogg"});
  // A hidden area keeps its tiles to itself.
  g.camera = vector(15, 15, 0);
  EXPECT_EQ(gct(), "hidden area");
  g.p.destroy_all();
  playcamera();
  EXPECT_TRUE(pool_sounds().empty());
  // The player's own step: the surface at the player's position.
  g.me = vector(5, 5, 1);
  playstep();
  EXPECT_TRUE(has_step(pool_sounds(), "stone"));
}
