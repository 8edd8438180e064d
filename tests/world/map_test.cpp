// The map: its text, lookups by position, edits, and text that is not a map.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/world/map.h"

namespace {

// One line of every kind, as a builder would send it (after "addinmap ").
const char* fixture_map =
    "platform:0:20:0:20:0:0:grass\n"
    "platform:5:6:5:6:0:0:wood\n"  // later: wins where it overlaps the grass
    "wall:10:10:0:20:0:3:wallbrick\n"
    "platform:0:20:0:20:3:3:air\n"
    "staircase:2:3:8:12:0:4:stone:y:1\n"
    "zone:0:9:0:20:0:10:front yard:trackable\n"
    "zone:11:20:0:20:0:10:back: the garden\n"  // a name that holds a colon
    "sign:4:5:0:Welcome: read me\n"
    "chest:7:7:0:\n"
    "echo:0:4:0:4:0:2:0.1:0.2:0.3:0.4:-1\n"
    "door:12:12:1:1:0:0:15:15:0:1000:dooropen3.ogg:doorclose.ogg\n"
    "reverb:0:4:0:4:0:2:1:0.9:0.32:0.89:1.49:0.83:0.05:0.007:1.26:0.011:0.994:0\n"
    "eaxreverb:15:20:15:20:0:2:1:1:0.32:0.89:1:1.49:0.83:1:0.05:0.007:0.5:1.26:0.011:-0.5:"
    "0.25:0:0.3:0.1:0.994:5000:250:0\n"
    "hidden_area:18:19:18:19:0:1\n"
    "src:1:5:2:6:0:3:rain.ogg:-10\n"
    "ignore_amb:0:3:0:3:0:1\n"
    "amb:0:20:0:20:0:5:birds.ogg:-20\n"
    "electric_pole:4:7:0\n";

}  // namespace

TEST(WorldMap, FixtureLookupTable) {
  world_map m;
  EXPECT_EQ(m.load(fixture_map), 18u);

  struct tile_case {
    double x, y, z;
    const char* tile;
  };
  const tile_case tiles[] = {
      {1, 1, 0, "grass"},      {5, 5, 0, "wood"},        {5.5, 6, 0, "wood"},
      {6.5, 6, 0, "grass"},    {10, 4, 2, "wallbrick"},  {10, 4, 4, ""},
      {3, 3, 3, "air"},        {30, 3, 0, ""},           {1, 1, -1, ""},
      {20, 20, 0, "grass"},    {20.01, 20, 0, ""},       {-0.0, 0, 0, "grass"},
  };
  for (const auto& c : tiles)
    EXPECT_EQ(m.tile_at(c.x, c.y, c.z), c.tile) << c.x << "," << c.y << "," << c.z;

  ASSERT_NE(m.staircase_at(2, 10, 1), nullptr);
  EXPECT_EQ(m.staircase_at(2, 10, 1)->type, "stone");
  EXPECT_EQ(m.staircase_at(2, 10, 1)->axis, "y");
  EXPECT_TRUE(m.staircase_at(2, 10, 1)->reverse);
  EXPECT_EQ(m.staircase_at(4, 10, 1), nullptr);

  EXPECT_EQ(m.zone_at(1, 1, 0), "front yard");
  EXPECT_TRUE(m.zone_record_at(1, 1, 0)->trackable);
  EXPECT_EQ(m.zone_at(15, 1, 0), "back: the garden");
  EXPECT_FALSE(m.zone_record_at(15, 1, 0)->trackable);
  EXPECT_EQ(m.zone_at(10, 1, 0), "");

  auto reverb = m.reverb_at(2, 2, 1);
  ASSERT_TRUE(reverb);
  EXPECT_FLOAT_EQ(reverb->_diffusion, 0.9f);
  EXPECT_FLOAT_EQ(reverb->_room_rolloff_factor, 0.0f);
  EXPECT_FALSE(m.reverb_at(5, 5, 0));
  auto echo = m.echo_at(4, 4, 2);
  ASSERT_TRUE(echo);
  EXPECT_FLOAT_EQ(echo->_spread, -1.0f);
  auto eax = m.eaxreverb_at(16, 16, 0);
  ASSERT_TRUE(eax);
  // The builder's order puts the modulation time before its depth.
  EXPECT_FLOAT_EQ(eax->_modulation_time, 0.3f);
  EXPECT_FLOAT_EQ(eax->_modulation_depth, 0.1f);
  EXPECT_FLOAT_EQ(eax->_reflections_pan, 0.5f);
  EXPECT_FLOAT_EQ(eax->_late_reverb_pan, -0.5f);
  EXPECT_FLOAT_EQ(eax->_hfreference, 5000.0f);

  EXPECT_TRUE(m.ignore_ambience_at(3, 3, 1));
  EXPECT_FALSE(m.ignore_ambience_at(4, 3, 1));
  EXPECT_TRUE(m.hidden_at(18.5, 19, 0));

  ASSERT_EQ(m.signs().size(), 1u);
  EXPECT_EQ(m.signs()[0].text, "Welcome: read me");
  ASSERT_EQ(m.chests().size(), 1u);
  EXPECT_EQ(m.chests()[0].x, 7);
  ASSERT_EQ(m.doors().size(), 1u);
  EXPECT_EQ(m.doors()[0].dx, 15);
  EXPECT_EQ(m.doors()[0].time, 1000);
  EXPECT_EQ(m.doors()[0].closesound, "doorclose.ogg");
  ASSERT_EQ(m.sources().size(), 2u);
  EXPECT_FALSE(m.sources()[0].ambience);
  EXPECT_EQ(m.sources()[0].volume, -10);
  EXPECT_TRUE(m.sources()[1].ambience);
  ASSERT_EQ(m.electric_poles().size(), 1u);

  EXPECT_EQ(m.texts("zone"), (std::vector<std::string>{"0:9:0:20:0:10:front yard:trackable",
                                                        "11:20:0:20:0:10:back: the garden"}));
  EXPECT_EQ(m.texts("sign"), std::vector<std::string>{"4:5:0:Welcome: read me"});
}

TEST(WorldMap, LinesThatDoNotReadAreSkipped) {
  const std::string bad[] = {
      "",
      "# a comment",
      "platform:0:1:0:1:0:0",          // no type
      "platform:0:x:0:1:0:0:grass",    // not a number
      "platform:0:1e7:0:1:0:0:grass",  // beyond the coordinate range
      "platform:0:nan:0:1:0:0:grass",
      "platform:0:inf:0:1:0:0:grass",
      "zone:0:1:0:1:0",
      "sign:1:2",
      "reverb:0:1:0:1:0:1:1:2:3",  // too few values
      "door:0:1:0:1:0:1:2:2:2:x:a.ogg:b.ogg",
      "teleporter:0:1:0:1:0:1",
      ":::::::",
      std::string(70 * 1024, 'a'),
  };
  world_map m;
  for (const auto& line : bad) EXPECT_FALSE(m.add_line(line)) << line.substr(0, 60);
  EXPECT_EQ(m.element_count(), 0u);
  // Bounds given backwards are sorted; blanks and a trailing CR are allowed.
  EXPECT_TRUE(m.add_line(" platform: 5 :0:5:0:1:0:dirt\r"));
  EXPECT_EQ(m.tile_at(2, 2, 0.5), "dirt");
}

TEST(WorldMap, GarbageNeverCrashesAndCapsHold) {
  world_map m;
  std::mt19937 rng(1234);
  std::string noise(1 << 20, '\0');
  for (auto& c : noise) c = static_cast<char>(rng());
  m.load(noise);
  // Random lines built from the map's own vocabulary.
  const char* words[] = {"platform", "zone", "wall", "staircase", "reverb", ":", "1e308",
                         "-0",       "0",    "99",   "nan",       "\n",     "grass", "::"};
  std::string text;
  while (text.size() < (1 << 20)) text += words[rng() % std::size(words)];
  m.load(text);
  (void)m.tile_at(0, 0, 0);
  (void)m.zone_at(1e308, -1e308, std::nan(""));

  // A megabyte of short valid lines: the element cap bounds what is kept.
  std::string many;
  while (many.size() < (1 << 20)) many += "chest:1:2:3:\n";
  m.load(many);
  EXPECT_EQ(m.chests().size(), m.element_count());
  EXPECT_GT(m.element_count(), 50'000u);
  EXPECT_LE(m.element_count(), world_map::max_elements);
}

TEST(WorldMap, HugeAndOverlappingAreas) {
  world_map m;
  // One platform over the whole coordinate range, floors of a tower above
  // it at every level, and small rooms: the last added answers.
  ASSERT_TRUE(m.add_line("platform:-1000000:1000000:-1000000:1000000:0:0:ground"));
  for (int z = 1; z <= 200; ++z)
    ASSERT_TRUE(m.add_line("platform:100:200:100:200:" + std::to_string(z) + ":" +
                           std::to_string(z) + ":floor" + std::to_string(z)));
  ASSERT_TRUE(m.add_line("platform:150:150:150:150:0:200:pillar"));
  EXPECT_EQ(m.tile_at(-999999, 999999, 0), "ground");
  EXPECT_EQ(m.tile_at(120, 120, 57), "floor57");
  EXPECT_EQ(m.tile_at(150, 150, 57), "pillar");
  EXPECT_EQ(m.tile_at(150, 150, 0), "pillar");
  EXPECT_EQ(m.tile_at(1000001, 0, 0), "");
}

TEST(WorldMap, EditsByTheServer) {
  world_map m;
  m.load("zone:0:9:0:9:0:0:hall\nplatform:0:9:0:9:0:0:wood\n");
  // An added zone over part of the hall answers there.
  m.spawn_zone(2, 3, 2, 3, 0, 0, "closet");
  EXPECT_EQ(m.zone_at(2, 2, 0), "closet");
  // A removal needs the exact set; a set that matches nothing changes nothing.
  EXPECT_FALSE(m.remove_zone(2, 3, 2, 3, 0, 0, "kitchen"));
  EXPECT_TRUE(m.remove_zone(2, 3, 2, 3, 0, 0, "closet"));
  EXPECT_EQ(m.zone_at(2, 2, 0), "hall");
  // An update moves the zone and renames it, keeping its place.
  m.spawn_zone(20, 30, 20, 30, 0, 0, "later");
  EXPECT_TRUE(m.update_zone(0, 9, 0, 9, 0, 0, "hall", 20, 30, 20, 30, 0, 0, "great hall"));
  EXPECT_EQ(m.zone_at(1, 1, 0), "");
  EXPECT_EQ(m.zone_at(25, 25, 0), "later");  // added after: still on top
  EXPECT_FALSE(m.update_zone(0, 9, 0, 9, 0, 0, "hall", 0, 1, 0, 1, 0, 0, "x"));
  EXPECT_EQ(m.texts("zone"),
            (std::vector<std::string>{"20:30:20:30:0:0:great hall", "20:30:20:30:0:0:later"}));

  m.spawn_platform(0, 9, 0, 9, 1, 1, "wallstone");
  EXPECT_EQ(m.tile_at(4, 4, 1), "wallstone");
  EXPECT_TRUE(m.update_platform(0, 9, 0, 9, 1, 1, "wallstone", 0, 9, 0, 9, 1, 1, "glass"));
  EXPECT_EQ(m.tile_at(4, 4, 1), "glass");
  EXPECT_TRUE(m.remove_platform(0, 9, 0, 9, 0, 0, "wood"));
  EXPECT_EQ(m.tile_at(4, 4, 0), "");
  EXPECT_EQ(m.texts("platform"), std::vector<std::string>{"0:9:0:9:1:1:glass"});
  // Bad numbers from the server are refused, not stored.
  m.spawn_platform(0, std::nan(""), 0, 1, 0, 0, "x");
  m.spawn_zone(0, 1e9, 0, 1, 0, 0, "x");
  EXPECT_EQ(m.texts("platform").size(), 1u);
  EXPECT_EQ(m.texts("zone").size(), 2u);
}

TEST(AreaIndex, BoxesPastTheBudgetStayFoundAndRemovable) {
  // Boxes that take 64 cells each: past the budget they go to the coarsest
  // level, and every lookup and removal still holds.
  area_index index(10'000);
  std::vector<area_box> boxes;
  const std::uint32_t count = 400;
  for (std::uint32_t i = 0; i < count; ++i) {
    const double x = (i % 20) * 40.0, y = (i / 20) * 40.0;
    boxes.push_back({x, x + 30, y, y + 30, 0, 30});
    index.add(i, boxes.back());
  }
  EXPECT_EQ(index.find(5, 5, 5, boxes), 0);
  const area_box& last = boxes[count - 1];
  EXPECT_EQ(index.find(last.minx + 1, last.miny + 1, 1, boxes), count - 1);
  // A box over an earlier one, filed past the budget, answers on top.
  boxes.push_back({0, 10, 0, 10, 0, 10});
  index.add(count, boxes.back());
  EXPECT_EQ(index.find(5, 5, 5, boxes), count);
  index.remove(count, boxes.back());
  EXPECT_EQ(index.find(5, 5, 5, boxes), 0);
  index.remove(count - 1, last);
  EXPECT_EQ(index.find(last.minx + 1, last.miny + 1, 1, boxes), -1);
}
