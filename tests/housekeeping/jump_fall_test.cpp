// Jumps, falls and landings on a small map, step by step with the test
// clock: what the server hears and what the player hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_module.h"
#include "game/world/jump_and_fall.h"
#include "game/world/mainloop.h"
#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/housekeeping/housekeeping_fixture.h"

namespace {

// Ground of grass at level 0 for x 0..20; a concrete ledge at level 3 over
// x 10..12; a wall above (5, 5); past x 20 nothing at level 0, with grass
// 12 levels down; past x 30 concrete 9 levels down; open air over
// x 41..45 with grass at -1; a staircase at (15, 15).
const char* fixture_map =
    "platform:0:20:0:20:0:0:grass\n"
    "platform:10:12:0:20:3:3:concrete\n"
    "wall:5:5:5:5:1:10:wall\n"
    "platform:21:30:0:20:-12:-12:grass\n"
    "platform:31:40:0:20:-9:-9:concrete\n"
    "platform:41:45:0:20:0:5:air\n"
    "platform:41:45:0:20:-1:-1:grass\n"
    "staircase:15:15:15:15:3:3:concrete:x\n";

class jump_fall_test : public housekeeping_test {
 protected:
  jump_fall_test() {
    load_map(fixture_map);
    g.mapready = true;
    g.netloop = [](bool, bool) {};
    g.jumptime = 50;
    g.falltime = 90;
    g.parachute = false;
    g.watching.clear();
    g.holding_wall = g.inve = g.jumping = g.falling = false;
    gm.falling_sound = gm.parachute_sound = nullptr;
  }

  void stand_at(double x, double y, double z) {
    g.me = vector(x, y, z);
    g.mr = vector(x, y, 0);
  }

  // As the jump key takes off.
  void take_off() {
    g.jumping = true;
    g.jumptimer.restart();
    g.jumpup = 1;
    g.jumplandz = g.jumplandz2 = g.me.z;
  }

  // One frame `ms` after the last: what the server got and which sounds
  // started, joined in one line ("" for a frame that did nothing).
  std::string frame(int ms) {
    clock_.advance(ms);
    mainloop();
    std::string line;
    for (const std::string& r : sent()) line += (line.empty() ? "" : " | ") + r;
    for (const std::string& s : new_sound_names()) line += (line.empty() ? "" : " | ") + s;
    return line;
  }

  std::vector<std::string> frames(int count, int ms) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(frame(ms));
    return lines;
  }
};

}  // namespace

// Open ground: six rises, the apex step, six steps down and the extra step
// that lands; every step just over jumptime after the one before.
TEST_F(jump_fall_test, JumpOnOpenGround) {
  stand_at(3, 15, 0);
  frame(0);
  take_off();
  EXPECT_EQ(frame(50), "");  // exactly jumptime: no step
  const std::vector<std::string> expected = {
      "U move_to_a 3 15 1", "U move_to_a 3 15 2", "U move_to_a 3 15 3", "U move_to_a 3 15 4",
      "U move_to_a 3 15 5", "U move_to_a 3 15 6", "",
      "U move_to_a 3 15 5", "U move_to_a 3 15 4", "U move_to_a 3 15 3", "U move_to_a 3 15 2",
      "U move_to_a 3 15 1", "U move_to_a 3 15 0", "R land | grassland.ogg",
  };
  std::vector<std::string> lines = {frame(1)};
  for (std::size_t i = 1; i < expected.size(); ++i) lines.push_back(frame(51));
  EXPECT_EQ(lines, expected);
  EXPECT_FALSE(g.jumping);
  EXPECT_EQ(frame(51), "");
}

// A wall right above ends the rise in its cell; a floor met on the way
// (the ledge) ends the jump there; a staircase at the point does not.
TEST_F(jump_fall_test, WallsLedgesAndStairs) {
  stand_at(5, 5, 0);
  frame(0);
  take_off();
  EXPECT_EQ(frames(3, 51), (std::vector<std::string>{"U move_to_a 5 5 1 | wall.ogg",
                                                      "U move_to_a 5 5 0", "R land | grassland.ogg"}));

  stand_at(9, 5, 0);
  frame(0);
  take_off();
  EXPECT_EQ(frames(3, 51), (std::vector<std::string>{"U move_to_a 9 5 1", "U move_to_a 9 5 2",
                                                     "U move_to_a 9 5 3"}));
  g.me.x = 10;  // walked over the ledge
  EXPECT_EQ(frame(51), "R land | concreteland.ogg");
  EXPECT_FALSE(g.jumping);
  EXPECT_EQ(g.jumplandz, 3);
  EXPECT_EQ(g.me.z, 3);
  EXPECT_EQ(g.jumpup, 1);

  // The staircase square at level 3 stops the same ledge landing.
  stand_at(14, 15, 0);
  frame(0);
  take_off();
  frames(3, 51);
  g.me.x = 15;
  EXPECT_EQ(frame(51), "U move_to_a 15 15 4");
}

// Holding a wall stops the jump and its clock; letting go steps at once.
TEST_F(jump_fall_test, HoldingAWallHoldsTheJump) {
  stand_at(3, 3, 0);
  frame(0);
  take_off();
  frame(51);
  g.holding_wall = true;
  EXPECT_EQ(frames(3, 200), (std::vector<std::string>{"", "", ""}));
  g.holding_wall = false;
  EXPECT_EQ(frame(0), "U move_to_a 3 3 2");
}

// Over a hole the jump turns into a fall: 12 steps down to the grass below,
// then the hard landing with the distance and the final position.
TEST_F(jump_fall_test, JumpIntoAHoleFallsAndLandsHard) {
  stand_at(20, 5, 0);
  frame(0);
  take_off();
  frame(51);
  g.me.x = 22;
  std::vector<std::string> lines = frames(12, 51);  // five more up, apex, six down
  EXPECT_EQ(lines.back(), "U move_to_a 22 5 0");
  EXPECT_EQ(frame(51), "R fall | fall.ogg");
  EXPECT_TRUE(g.falling);
  EXPECT_FALSE(g.jumping);
  EXPECT_EQ(frame(90), "");  // exactly falltime
  lines = {frame(1)};
  for (int i = 1; i < 12; ++i) lines.push_back(frame(91));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(lines[i], "U move_to_a 22 5 " + std::to_string(-1 - i));
  EXPECT_EQ(frame(91), "R hardland 12 | U move_to_a 22 5 -12");
  EXPECT_FALSE(g.falling);
  EXPECT_EQ(g.falldistance, 12);
}

// Landings by fall length and parachute, and the loops a landing stops.
TEST_F(jump_fall_test, LandingsByDistance) {
  struct row {
    const char* what;
    double x;
    bool parachute;
    std::string landing;
  };
  const std::vector<row> rows = {
      {"9 tiles: soft", 35, false, "R land | concreteland.ogg"},
      {"9 tiles with a parachute: soft", 35, true, "R land | concreteland.ogg"},
      {"12 tiles: hard", 25, false, "R hardland 12 | U move_to_a 25 5 -12"},
      {"12 tiles with a parachute", 25, true, "U move_to_a 25 5 -12 | grassland.ogg"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    stand_at(r.x, 5, 0);
    g.parachute = r.parachute;
    g.falltime = r.parachute ? 150 : 90;
    gm.falling_sound = g.p.play_stationary("fallingwithoutparachute.ogg", true);
    gm.parachute_sound = g.p.play_stationary("parachuteloop.ogg", true);
    new_sounds();
    fallcheck();
    EXPECT_EQ(sent(), std::vector<std::string>{"R fall"});
    EXPECT_EQ(new_sound_names(), std::vector<std::string>{"fall.ogg"});
    const int tiles = r.x == 35 ? 9 : 12;
    for (int i = 0; i < tiles; ++i) frame(static_cast<int>(g.falltime) + 1);
    EXPECT_EQ(frame(static_cast<int>(g.falltime) + 1), r.landing);
    EXPECT_FALSE(g.p.sound_is_playing(gm.falling_sound));
    EXPECT_FALSE(g.p.sound_is_playing(gm.parachute_sound));
    EXPECT_EQ(g.parachute, r.parachute);  // the server ends the parachute
  }
}

// When the fall check starts a fall, and when it does not.
TEST_F(jump_fall_test, FallCheckStartsAFallOnlyOverNothing) {
  struct row {
    const char* what;
    double x, z;
    bool mapready = true, holding_wall = false, inve = false, jumping = false, falling = false;
    std::string watching;
    bool falls;
  };
  const std::vector<row> rows = {
      {"over nothing", 25, 0, true, false, false, false, false, "", true},
      {"on grass", 5, 0, true, false, false, false, false, "", false},
      {"map not ready", 25, 0, false, false, false, false, false, "", false},
      {"holding a wall", 25, 0, true, true, false, false, false, "", false},
      {"in a vehicle", 25, 0, true, false, true, false, false, "", false},
      {"jumping", 25, 0, true, false, false, true, false, "", false},
      {"already falling", 25, 0, true, false, false, false, true, "", false},
      {"spectating", 25, 0, true, false, false, false, false, "bob", false},
      {"air at level 0", 42, 0, true, false, false, false, false, "", false},
      {"air at level 1", 42, 1, true, false, false, false, false, "", true},
      {"nothing below level 0", 25, -3, true, false, false, false, false, "", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    stand_at(r.x, 5, r.z);
    g.mapready = r.mapready;
    g.holding_wall = r.holding_wall;
    g.inve = r.inve;
    g.jumping = r.jumping;
    g.falling = r.falling;
    g.watching = r.watching;
    g.falldistance = 7;
    sent();
    new_sounds();
    fallcheck();
    fallcheck();  // a second call adds nothing
    EXPECT_EQ(g.falling, r.falls || r.falling);
    EXPECT_EQ(sent(), r.falls ? std::vector<std::string>{"R fall"} : std::vector<std::string>{});
    EXPECT_EQ(new_sound_names(),
              r.falls ? std::vector<std::string>{"fall.ogg"} : std::vector<std::string>{});
    EXPECT_EQ(g.falldistance, r.falls ? 0 : 7);
  }
}

// A spectator's fall waits; "fallstart" on solid ground lands softly at once.
TEST_F(jump_fall_test, FallsPauseWhileSpectating) {
  stand_at(5, 5, 0);
  frame(0);
  g.falling = true;
  g.falldistance = 0;
  g.falltimer.restart();
  g.watching = "bob";
  EXPECT_EQ(frame(500), "");
  EXPECT_TRUE(g.falling);
  g.watching.clear();
  EXPECT_EQ(frame(0), "R land | grassland.ogg");
}
