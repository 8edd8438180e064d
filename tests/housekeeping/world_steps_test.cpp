// The sonar, door use, the position watch with its zone names, and the
// once-a-second drop of other maps' moving sounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/world/door.h"
#include "engine/world/moving_sound.h"
#include "game/game_module.h"
#include "game/world/door_use.h"
#include "game/world/doors.h"
#include "game/world/mainloop.h"
#include "game/world/map_access.h"
#include "game/world/positions.h"
#include "globals/globals.h"
#include "tests/housekeeping/housekeeping_fixture.h"

namespace {

class world_steps_test : public housekeeping_test {
 protected:
  world_steps_test() {
    g.netloop = [](bool, bool) {};
    g.sonar = 0;
    g.mapready = false;
    g.watching.clear();
  }
};

}  // namespace

// Walls north (two: the nearer one sounds), east at 20 tiles (heard), south
// at 21 (silent), none west; then north again. One direction per probe,
// whether or not a wall answers.
TEST_F(world_steps_test, SonarProbesTheFourDirectionsInTurn) {
  load_map(
      "platform:0:100:0:100:0:0:grass\n"
      "wall:50:50:50:50:0:0:wall\n"  // the player's own square is never probed
      "wall:50:50:53:53:0:0:brickwall\n"
      "wall:50:50:56:56:0:0:wall\n"
      "wall:70:70:50:50:0:0:wall\n"
      "wall:50:50:29:29:0:0:wall\n");
  g.me = vector(50, 50, 0);
  g.sonar_dir_index = 0;
  g.sonartimer.restart();
  clock_.advance(1000);
  mainloop();  // off: nothing, and the direction stays
  EXPECT_TRUE(new_sounds().empty());
  EXPECT_EQ(g.sonar_dir_index, 0);

  g.sonar = 1;
  std::vector<std::string> heard;
  for (int probe = 0; probe < 5; ++probe) {
    mainloop();
    const auto sounds = new_sounds();
    ASSERT_LE(sounds.size(), 1u);
    heard.push_back(sounds.empty() ? "-"
                                   : sounds[0].name + "@" + std::to_string(int(sounds[0].x)) + "," +
                                         std::to_string(int(sounds[0].y)) + "/" +
                                         std::to_string(int(sounds[0].pitch)));
    clock_.advance(200);
    mainloop();  // exactly 200 ms: no probe
    EXPECT_TRUE(new_sounds().empty());
    clock_.advance(1);
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"brickwall.ogg@50,53/200", "wall.ogg@70,50/200", "-",
                                             "-", "brickwall.ogg@50,53/200"}));
  EXPECT_EQ(g.sonar_dir_index, 1);
}

TEST_F(world_steps_test, DoorUse) {
  struct row {
    const char* what;
    vector me;
    bool dmoving;
    std::vector<std::string> requests;
    int used;  // index of the door used, -1 for none
  };
  const std::vector<row> rows = {
      {"x 4.5 rounds to 4", {4.5, 7, 0}, false, {"R playonmap door1.ogg"}, 0},
      {"2.4, 7.6, 2.6 round to 2, 8, 3", {2.4, 7.6, 2.6}, false,
       {"R playonmap door1.ogg", "R exithouse"}, 2},
      {"at no door", {9, 9, 0}, false, {}, -1},
      {"a move under way", {4, 7, 0}, true, {}, -1},
      {"x 5.5 rounds to 6", {5.5, 1, 0}, false, {"R playonmap door1.ogg"}, 4},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    clear_doors();
    spawn_door(4, 7, 0, 100, 0, 0, 0, "dooropen", "doorclose", "door1.ogg", "0");
    spawn_door(4, 7, 0, 100, 0, 0, 0, "dooropen", "doorclose", "door1.ogg", "1");  // same place
    spawn_door(2, 8, 3, 100, 0, 0, 0, "dooropen", "doorclose", "door1.ogg", "1");
    spawn_door(4.5, 1, 0, 100, 0, 0, 0, "dooropen", "doorclose", "door1.ogg", "0");  // never
    spawn_door(6, 1, 0, 100, 0, 0, 0, "dooropen", "doorclose", "door1.ogg", "0");
    g.me = r.me;
    g.dmoving = r.dmoving;
    g.can_move = true;
    sent();
    new_sounds();
    doorcheck();
    EXPECT_EQ(sent(), r.requests);
    const auto sounds = new_sounds();
    for (std::size_t i = 0; i < g.doors.size(); ++i)
      EXPECT_EQ(g.doors[i]->moving, static_cast<int>(i) == r.used) << i;
    if (r.used < 0) {
      EXPECT_TRUE(sounds.empty());
      EXPECT_TRUE(g.can_move);
      EXPECT_EQ(g.dmoving, r.dmoving);
      continue;
    }
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, "door1.ogg");
    EXPECT_EQ(std::vector<double>({sounds[0].x, sounds[0].y, sounds[0].z}),
              std::vector<double>({r.me.x, r.me.y, r.me.z}));
    EXPECT_FALSE(g.can_move);
    EXPECT_TRUE(g.dmoving);
  }
  clear_doors();
}

// Zone names as the player walks, turns and spectates; the fall check runs
// from the watch once the map is ready.
TEST_F(world_steps_test, PositionWatchAndZoneNames) {
  load_map(
      "platform:0:9:0:4:0:0:grass\n"
      "zone:0:4:0:4:0:5:Courtyard\n"
      "zone:5:9:0:4:0:5:Hall\n"
      "zone:0:9:10:12:0:5:courtyard\n");
  g.currentloc = "Unknown area";
  g.old_x = g.old_y = g.old_z = 0;
  g.old_facing = 0;
  g.facing = 0;
  struct row {
    const char* what;
    vector me;
    int facing;
    std::string watching, map;
    std::vector<std::string> spoken, sent;
  };
  const std::vector<row> rows = {
      {"outside every zone", {20, 20, 0}, 0, "", "arena", {"unknown area"}, {}},
      {"still outside", {21, 20, 0}, 0, "", "arena", {}, {}},
      {"into a zone", {2, 2, 0}, 0, "", "arena", {"Courtyard"}, {"R update_zone Courtyard"}},
      {"within it", {3, 2, 0}, 0, "", "arena", {}, {}},
      {"turning", {3, 2, 0}, 90, "", "arena", {}, {}},
      {"straight into the next", {6, 2, 0}, 90, "", "arena", {"Hall"}, {"R update_zone Hall"}},
      {"another case is another zone", {2, 11, 0}, 90, "", "arena", {"courtyard"},
       {"R update_zone courtyard"}},
      {"out", {2, 15, 0}, 90, "", "arena", {"unknown area"}, {}},
      {"spectating: silent", {2, 2, 0}, 90, "bob", "arena", {}, {"R update_zone Courtyard"}},
      {"spectating out", {2, 15, 0}, 90, "bob", "arena", {"unknown area"}, {}},
      {"spectating on that map", {2, 2, 0}, 90, "bob", "massacre_in_the_city", {}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    g.me = r.me;
    g.facing = r.facing;
    g.watching = r.watching;
    g.mapname = r.map;
    speech_.clear();
    sent();
    positions();
    EXPECT_EQ(speech_.lines(), r.spoken);
    EXPECT_EQ(sent(), r.sent);
  }
  EXPECT_EQ(g.currentloc, "");
  EXPECT_EQ(std::vector<double>({g.old_x, g.old_y, g.old_z}), std::vector<double>({2, 2, 0}));

  // Moving away and back between two calls sets nothing off; a real move
  // over nothing, with the map ready, starts the fall.
  g.watching.clear();
  g.mapready = true;
  g.me = vector(30, 30, 0);
  g.me = vector(2, 2, 0);
  positions();
  EXPECT_FALSE(g.falling);
  g.me = vector(30, 30, 0);
  g.mr = vector(30, 30, 0);
  positions();
  EXPECT_TRUE(g.falling);
  g.falling = false;
}

// Once a second the moving sounds of other maps stop and leave the list.
TEST_F(world_steps_test, MovingSoundsOfOtherMapsAreDropped) {
  g.mapname = "arena";
  auto make = [](const std::string& map) {
    auto m = std::make_shared<moving_sound>();
    m->map = map;
    m->loopint = g.p.play_stationary("misc53.ogg", true);
    return m;
  };
  auto a = make("desert"), b = make("desert"), c = make("arena");
  g.msounds = {a, b, c};
  gm.msoundtimer.restart();
  clock_.advance(1000);
  mainloop();
  EXPECT_EQ(g.msounds.size(), 3u);
  clock_.advance(1);
  mainloop();
  ASSERT_EQ(g.msounds.size(), 1u);
  EXPECT_EQ(g.msounds[0], c);
  EXPECT_FALSE(g.p.sound_is_playing(a->loopint));
  EXPECT_FALSE(g.p.sound_is_playing(b->loopint));
  EXPECT_TRUE(g.p.sound_is_playing(c->loopint));
  g.msounds.clear();
}
