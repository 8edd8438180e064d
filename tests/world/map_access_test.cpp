// The map bound to the shared state: its texts on g, the area lookups on
// g, the server's edits and the match reset.

#include <gtest/gtest.h>

#include <map>
#include <string>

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

TEST_F(map_access, EditsInTheMiddleKeepTheTextsOfARebuild) {
  // Copies of one element among others: each edit names the newest copy,
  // and the texts on g follow it in place.
  std::string text;
  for (int i = 0; i < 60; ++i) {
    const std::string x = std::to_string((i % 6) * 10);
    text += "platform:" + x + ":" + x + ":0:0:0:0:" + (i % 2 ? "wood" : "stone") + "\n";
    text += "zone:" + x + ":" + x + ":0:0:0:0:" + (i % 3 ? "hall" : "yard") + "\n";
  }
  load_map(text);
  remove_platform(20, 20, 0, 0, 0, 0, "stone");
  update_platform(30, 30, 0, 0, 0, 0, "wood", 31, 31, 0, 0, 0, 0, "glass");
  spawn_platform(40, 40, 0, 0, 0, 0, "sand");
  remove_platform(40, 40, 0, 0, 0, 0, "stone");
  remove_platform(99, 99, 0, 0, 0, 0, "stone");  // matches nothing
  update_zone(10, 10, 0, 0, 0, 0, "hall", 10, 10, 0, 0, 0, 0, "porch");
  remove_zone(0, 0, 0, 0, 0, 0, "yard");
  spawn_zone(5, 5, 0, 0, 0, 0, "shed");
  remove_zone(50, 50, 0, 0, 0, 0, "hall");
  const world_map& m = current_map();
  EXPECT_EQ(g.map, m.texts("platform"));
  EXPECT_EQ(g.mapzones, m.texts("zone"));
  EXPECT_EQ(g.map.size(), 59u);
  EXPECT_EQ(g.mapzones.size(), 59u);

  // The same map loaded afresh from those texts answers alike everywhere.
  std::string rebuilt;
  for (const std::string& line : g.map) rebuilt += "platform:" + line + "\n";
  for (const std::string& line : g.mapzones) rebuilt += "zone:" + line + "\n";
  std::vector<std::string> tiles, zones;
  for (int x = -1; x <= 52; ++x) {
    tiles.push_back(get_tile_at(x, 0, 0));
    zones.push_back(get_zone_at(x, 0, 0));
  }
  EXPECT_EQ(get_tile_at(31, 0, 0), "glass");
  EXPECT_EQ(get_tile_at(40, 0, 0), "sand");
  EXPECT_EQ(get_zone_at(10, 0, 0), "porch");
  EXPECT_EQ(get_zone_at(5, 0, 0), "shed");
  const std::vector<std::string> platform_texts = g.map, zone_texts = g.mapzones;
  load_map(rebuilt);
  EXPECT_EQ(g.map, platform_texts);
  EXPECT_EQ(g.mapzones, zone_texts);
  for (int x = -1; x <= 52; ++x) {
    EXPECT_EQ(get_tile_at(x, 0, 0), tiles[static_cast<std::size_t>(x + 1)]) << x;
    EXPECT_EQ(get_zone_at(x, 0, 0), zones[static_cast<std::size_t>(x + 1)]) << x;
  }

  // Texts set from elsewhere, out of step with the map, are written anew.
  g.mapzones = {"1:2:3:4:5:6:elsewhere"};
  spawn_zone(7, 7, 0, 0, 0, 0, "attic");
  EXPECT_EQ(g.mapzones, m.texts("zone"));
}

// A builder who removes and adds far more than the map holds: the map
// drops its empty slots on the way, and the texts of g follow it there.
TEST_F(map_access, LongEditingKeepsTheTextsInStepAndTheListsBounded) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "platform:" + std::to_string(i) + ":" + std::to_string(i) + ":0:0:0:0:wood\n";
  load_map(text);
  const world_map& m = current_map();
  int compactions = 0;
  std::map<int, std::string> types;  // the platforms given another type
  for (int i = 0; i < 3000; ++i) {
    // The oldest platform goes, a new one comes at the end; now and then
    // one in the middle changes its type.
    const int gone = i, added = i + 50;
    const bool sweeping = m.sweep("platform").active;
    remove_platform(gone, gone, 0, 0, 0, 0, types.contains(gone) ? types[gone] : "wood");
    spawn_platform(added, added, 0, 0, 0, 0, "wood");
    if (i % 7 == 0) {
      update_platform(added - 20, added - 20, 0, 0, 0, 0, "wood", added - 20, added - 20, 0, 0, 0, 0, "sand");
      types[added - 20] = "sand";
    }
    if (sweeping && !m.sweep("platform").active) {
      ++compactions;
      ASSERT_EQ(g.map.slots(), m.slot_count("platform"));
      ASSERT_EQ(g.map, m.texts("platform"));
    }
    ASSERT_EQ(g.map.size(), 50u);
  }
  EXPECT_GT(compactions, 0);
  EXPECT_LT(m.slot_count("platform"), 2000u);
  EXPECT_EQ(g.map, m.texts("platform"));
  EXPECT_EQ(get_tile_at(2999, 0, 0), "");
  EXPECT_EQ(get_tile_at(3000, 0, 0), "wood");
  EXPECT_EQ(get_tile_at(3012, 0, 0), "sand");
  EXPECT_EQ(get_tile_at(3015, 0, 0), "wood");
  EXPECT_EQ(get_tile_at(3049, 0, 0), "wood");
}

TEST_F(map_access, ResetDropsTheWorld) {
  load_map("platform:0:9:0:9:0:0:wood\nsrc:0:9:0:9:0:0:rain.ogg:0\n");
  sourcecheckloop();
  createmsound("car1", "engine", 6, 6, 0, "main", 0);
  spawn_player(1, 1, 0, "main", "anna", 48000);
  auto anna = g.players.back();
  spawn_door(4, 4, 0, 100, 9, 9, 0, "dooropen.ogg", "doorclose.ogg", "dooruse.ogg", "0");
  ASSERT_FALSE(pool_sounds().empty());

  reset(false);
  EXPECT_TRUE(g.players.empty());
  EXPECT_TRUE(anna->voice_stop);
  EXPECT_TRUE(g.msounds.empty());
  EXPECT_TRUE(g.doors.empty());
  EXPECT_EQ(get_tile_at(1, 1, 0), "");
  // The ambience and the moving sound are gone from the pool.
  EXPECT_TRUE(pool_sounds().empty());
}
