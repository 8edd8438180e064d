// The map bound to the shared state: its texts on g, the area lookups on
// g, the server's edits and the match reset.

#include <gtest/gtest.h>

#include "engine/world/door.h"
#include "engine/world/moving_sound.h"
#include "game/startup/match_reset.h"
#include "game/world/doors.h"
#include "game/world/map_access.h"
#include "game/world/moving_sounds.h"
#include "game/world/players.h"
#include "game/world/sources.h"
#include "globals/globals.h"
#include "tests/world/world_fixture.h"

class map_access : public world_test {};

TEST_F(map_access, LoadedMapReachesTheSharedState) {
  g.tile_cache[{1, 1, 0}] = "stale";
  load_map(
      "platform:0:9:0:9:0:0:wood\n"
      "staircase:1:1:1:4:0:2:stone:x\n"
      "zone:0:4:0:4:0:0:porch:trackable\n"
      "zone:5:9:0:9:0:0:hall\n"
      "reverb:0:9:0:9:0:3:1:1:0.32:0.89:1.49:0.83:0.05:0.007:1.26:0.011:0.994:0\n"
      "echo:0:2:0:2:0:2:0.1:0.2:0.3:0.4:-1\n"
      "eaxreverb:8:9:8:9:0:2:1:1:0.32:0.89:1:1.49:0.83:1:0.05:0.007:0:1.26:0.011:0:0.25:0:0.25:"
      "0:0.994:5000:250:0\n"
      "ignore_amb:0:1:0:1:0:0\n"
      "sign:2:2:0:Hello\n"
      "door:4:4:4:4:0:0:9:9:0:500:dooropen.ogg:doorclose.ogg\n"
      "not a line\n");
  EXPECT_TRUE(g.tile_cache.empty());
  EXPECT_EQ(g.map, std::vector<std::string>{"0:9:0:9:0:0:wood"});
  EXPECT_EQ(g.mapstairs, std::vector<std::string>{"1:1:1:4:0:2:stone:x"});
  EXPECT_EQ(g.mapzones,
            (std::vector<std::string>{"0:4:0:4:0:0:porch:trackable", "5:9:0:9:0:0:hall"}));
  EXPECT_EQ(g.signs, std::vector<std::string>{"2:2:0:Hello"});
  EXPECT_EQ(g.reverbs.size(), 1u);
  EXPECT_EQ(g.echos.size(), 1u);
  EXPECT_EQ(g.eaxreverbs.size(), 1u);
  EXPECT_EQ(g.mapignore_ambiences, std::vector<std::string>{"0:1:0:1:0:0"});

  ASSERT_TRUE(g.get_reverb_at && g.get_echo_at && g.get_eaxreverb_at && g.get_ignore_ambience_at);
  EXPECT_TRUE(g.get_reverb_at(5, 5, 1));
  EXPECT_FALSE(g.get_reverb_at(5, 5, 4));
  EXPECT_TRUE(g.get_echo_at(1, 1, 0));
  EXPECT_FALSE(g.get_echo_at(3, 3, 0));
  EXPECT_TRUE(g.get_eaxreverb_at(9, 9, 2));
  EXPECT_TRUE(g.get_ignore_ambience_at(1, 1, 0));
  EXPECT_FALSE(g.get_ignore_ambience_at(2, 1, 0));

  EXPECT_EQ(get_tile_at(3, 3, 0), "wood");
  EXPECT_EQ(get_staircase_at(1, 2, 1), "stone");
  EXPECT_EQ(get_staircase_at(2, 2, 1), "");
  EXPECT_EQ(get_zone_at(1, 1, 0), "porch");
  EXPECT_EQ(get_zone_at(7, 1, 0), "hall");

  // The map's door is a door of the match.
  ASSERT_EQ(g.doors.size(), 1u);
  EXPECT_EQ(g.doors[0]->dx, 4);
  EXPECT_EQ(g.doors[0]->tx, 9);
  EXPECT_EQ(g.doors[0]->time, 500);

  // A new map replaces everything of the old one.
  load_map("platform:0:1:0:1:0:0:grass\n");
  EXPECT_EQ(get_zone_at(1, 1, 0), "");
  EXPECT_TRUE(g.mapzones.empty());
  EXPECT_TRUE(g.doors.empty());
  EXPECT_FALSE(g.get_reverb_at(5, 5, 1));
  clear_map();
  EXPECT_EQ(get_tile_at(0, 0, 0), "");
  EXPECT_TRUE(g.map.empty());
}

TEST_F(map_access, EditsKeepTheZoneTextsInStep) {
  load_map("zone:0:4:0:4:0:0:porch\n");
  spawn_zone(5, 9, 0, 9, 0, 0, "hall with a view");
  EXPECT_EQ(get_zone_at(6, 1, 0), "hall with a view");
  EXPECT_EQ(g.mapzones.back(), "5:9:0:9:0:0:hall with a view");
  update_zone(5, 9, 0, 9, 0, 0, "hall with a view", 5, 9, 0, 9, 0, 0, "hall");
  EXPECT_EQ(g.mapzones.back(), "5:9:0:9:0:0:hall");
  remove_zone(0, 4, 0, 4, 0, 0, "porch");
  EXPECT_EQ(g.mapzones, std::vector<std::string>{"5:9:0:9:0:0:hall"});
  remove_zone(0, 4, 0, 4, 0, 0, "porch");  // nothing left to match
  EXPECT_EQ(g.mapzones.size(), 1u);

  spawn_platform(0, 9, 0, 9, 0, 0, "wood");
  update_platform(0, 9, 0, 9, 0, 0, "wood", 0, 9, 0, 9, 0, 0, "wallglass");
  EXPECT_EQ(get_tile_at(1, 1, 0), "wallglass");
  remove_platform(0, 9, 0, 9, 0, 0, "wallglass");
  EXPECT_EQ(get_tile_at(1, 1, 0), "");
  EXPECT_TRUE(g.map.empty());
}

TEST_F(map_access, ResetDropsTheWorld) {
  load_map("platform:0:9:0:9:0:0:wood\nsrc:0:9:0:9:0:0:rain.ogg:0\n");
  sourcecheckloop();
  createmsound("car1", "engine", 6, 6, 0, "main", 0);
  spawn_player(1, 1, 0, "main", "anna", 48000);
  auto anna = g.players.back();
  anna->voice_thread = std::thread([p = anna.get()] {
    while (!p->voice_stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  spawn_door(4, 4, 0, 100, 9, 9, 0, "dooropen.ogg", "doorclose.ogg", "dooruse.ogg", "0");
  ASSERT_FALSE(pool_sounds().empty());

  reset(false);
  EXPECT_TRUE(g.players.empty());
  EXPECT_TRUE(anna->voice_stop);
  EXPECT_FALSE(anna->voice_thread.joinable());
  EXPECT_TRUE(g.msounds.empty());
  EXPECT_TRUE(g.doors.empty());
  EXPECT_EQ(get_tile_at(1, 1, 0), "");
  // The ambience and the moving sound are gone from the pool.
  EXPECT_TRUE(pool_sounds().empty());
}
