// The map: its text, lookups by position, edits, and text that is not a map.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>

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
      "zone:0:1:0:1:0:1",       // no name
      "zone:0:x:0:1:0:1:hall",  // not a number
      "sign:1:2",
      "reverb:0:1:0:1:0:1:1:2:3",  // too few values
      "hidden_area:0:x:0:1:0:1",
      "ignore_amb:0:1:0:1:0",  // half a box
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

TEST(WorldMap, NumbersReadAlikeInEveryForm) {
  // A door's time is read as it is given: whole numbers (read on their own
  // fast path) and the rest give the value from_chars gives, "-0" gives 0,
  // and what is not a number skips the line.
  const std::pair<std::string, double> numbers[] = {
      {"12", 12},
      {"-12", -12},
      {"0", 0},
      {"-0", 0},
      {"+7", 7},
      {"007", 7},
      {"-007", -7},
      {"123456789012345", 123456789012345.0},
      {"-123456789012345", -123456789012345.0},
      {"1234567890123456", 1234567890123456.0},
      {"9007199254740993", 9007199254740992.0},  // past what a double holds exactly
      {"18446744073709551617", 18446744073709551616.0},
      {" 42 ", 42},
      {"1.5", 1.5},
      {"-2.25", -2.25},
      {"1e2", 100},
  };
  for (const auto& [field, value] : numbers) {
    world_map m;
    ASSERT_TRUE(m.add_line("door:0:1:0:1:0:1:2:2:2:" + field + ":a.ogg:b.ogg")) << field;
    EXPECT_EQ(m.doors()[0].time, value) << field;
    EXPECT_FALSE(std::signbit(m.doors()[0].time) && value == 0) << field;
  }
  for (const char* field : {"", "-", "+", "--1", "-+1", "1-", "12a", "0x10", "1 2", "٣"}) {
    world_map m;
    EXPECT_FALSE(m.add_line(std::string("door:0:1:0:1:0:1:2:2:2:") + field + ":a.ogg:b.ogg"))
        << field;
  }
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

namespace {

// The shapes a lookup must stay right on: boxes spread over a wide world,
// tiny boxes stacked inside one small cell, and boxes piled on one another
// (exact copies and nested ones), and boxes in a row in the order of the
// list, as a map file written by hand lists them.
enum class layout { spread, one_cell, piled, row };

area_box random_box(std::mt19937& rng, layout how) {
  std::uniform_real_distribution<double> unit(0, 1);
  auto whole = [&](double span) { return std::floor(unit(rng) * span); };
  if (how == layout::row) {
    static double next = 0;
    next += whole(3);
    return {next, next + whole(4), 0, whole(3), 0, 0};
  }
  if (how == layout::spread) {
    const double x = whole(4000) - 2000, y = whole(4000) - 2000, z = whole(30);
    return {x, x + whole(40), y, y + whole(40), z, z + whole(5)};
  }
  if (how == layout::one_cell) {
    const double x = unit(rng) * 7.5, y = unit(rng) * 7.5, z = unit(rng) * 7.5;
    return {x, x + unit(rng) * 0.5, y, y + unit(rng) * 0.5, z, z + unit(rng) * 0.5};
  }
  if (rng() % 4 == 0) return {0, 10, 0, 10, 0, 2};
  const double x = whole(10), y = whole(10), z = whole(3);
  return {x, x + whole(12), y, y + whole(12), z, z + whole(3)};
}

// A point to ask about near a box: inside, on a face or just outside.
void point_near(std::mt19937& rng, const area_box& b, double (&p)[3]) {
  const double low[3] = {b.minx, b.miny, b.minz}, high[3] = {b.maxx, b.maxy, b.maxz};
  for (int a = 0; a < 3; ++a) {
    switch (rng() % 5) {
      case 0: p[a] = low[a]; break;
      case 1: p[a] = high[a]; break;
      case 2: p[a] = (low[a] + high[a]) / 2; break;
      case 3: p[a] = std::nextafter(low[a], -1e9); break;
      default: p[a] = std::nextafter(high[a], 1e9); break;
    }
  }
}

// The newest filed box holding the point, by looking at every box.
std::int64_t newest_holding(const std::vector<area_box>& boxes, const std::vector<bool>& filed,
                            double x, double y, double z) {
  for (std::size_t i = boxes.size(); i-- > 0;)
    if (filed[i] && boxes[i].contains(x, y, z)) return static_cast<std::int64_t>(i);
  return -1;
}

}  // namespace

TEST(AreaIndex, AnswersAsAScanOfEveryBoxOnRandomMaps) {
  for (layout how : {layout::spread, layout::one_cell, layout::piled, layout::row}) {
    for (bool built_at_once : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "layout " << static_cast<int>(how)
                                        << (built_at_once ? ", built at once" : ", box by box"));
      std::mt19937 rng(static_cast<unsigned>(how) * 2 + built_at_once);
      std::vector<area_box> boxes;
      for (int i = 0; i < 2000; ++i) boxes.push_back(random_box(rng, how));
      std::vector<bool> filed(boxes.size(), true);
      area_index index;
      if (built_at_once) index.build(boxes);
      else
        for (std::uint32_t i = 0; i < boxes.size(); ++i) index.add(i, boxes[i]);

      auto check = [&](const char* stage) {
        SCOPED_TRACE(stage);
        int wrong = 0;
        for (int q = 0; q < 1500 && wrong < 5; ++q) {
          double p[3];
          point_near(rng, boxes[rng() % boxes.size()], p);
          const std::int64_t want = newest_holding(boxes, filed, p[0], p[1], p[2]);
          const std::int64_t got = index.find(p[0], p[1], p[2], boxes);
          if (got != want) {
            ++wrong;
            ADD_FAILURE() << "at " << p[0] << " " << p[1] << " " << p[2] << ": " << got
                          << " instead of " << want;
          }
        }
      };
      check("filed");
      // Take out a third, from the middle as much as from the ends.
      for (std::uint32_t i = 0; i < boxes.size(); ++i)
        if (rng() % 3 == 0) {
          index.remove(i);
          filed[i] = false;
        }
      check("a third taken out");
      // Newer boxes on top, and some taken out ones back under their id.
      for (int i = 0; i < 1000; ++i) {
        boxes.push_back(random_box(rng, how));
        filed.push_back(true);
        index.add(static_cast<std::uint32_t>(boxes.size() - 1), boxes.back());
      }
      for (std::uint32_t i = 0; i < 2000; ++i)
        if (!filed[i] && rng() % 2 == 0) {
          index.add(i, boxes[i]);
          filed[i] = true;
        }
      check("added again");
      for (std::uint32_t i = 0; i < boxes.size(); ++i) index.remove(i);
      EXPECT_TRUE(index.empty());
      EXPECT_EQ(index.find(boxes[0].minx, boxes[0].miny, boxes[0].minz, boxes), -1);
    }
  }
}

// An index emptied and filled again, here and then at the other end of the
// world, tells apart boxes crowded closer than a float's step there as an
// index filed fresh with them does: each point is held by just its own box
// or a few more, never by the whole crowd, and the lookup answers right.
TEST(AreaIndex, EmptiedAndFilledAgainItPartsCrowdedBoxesAsAFreshOne) {
  area_index index;
  for (int cycle = 0; cycle < 6; ++cycle) {
    SCOPED_TRACE(::testing::Message() << "cycle " << cycle);
    // A row of 200 boxes a thousandth wide, two thousandths apart: far out
    // a float's step (1/16) spans some 30 of them.
    const double at = cycle % 2 ? 999'000 : 0.5;
    std::vector<area_box> boxes;
    for (int i = 0; i < 200; ++i) {
      const double x = at + i * 0.002;
      boxes.push_back({x, x + 0.001, at, at + 1, 0, 1});
    }
    area_index fresh;
    for (std::uint32_t i = 0; i < boxes.size(); ++i) {
      index.add(i, boxes[i]);
      fresh.add(i, boxes[i]);
    }
    const std::vector<bool> filed(boxes.size(), true);
    std::vector<std::uint32_t> held, held_fresh;
    std::size_t most_held = 0, unlike_fresh = 0, wrong = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const double x = boxes[i].minx + 0.0005, y = at + 0.5, z = 0.5;
      index.holding(x, y, z, held);
      fresh.holding(x, y, z, held_fresh);
      most_held = std::max(most_held, held.size());
      std::sort(held.begin(), held.end());
      std::sort(held_fresh.begin(), held_fresh.end());
      unlike_fresh += held != held_fresh;
      wrong += index.find(x, y, z, boxes) != newest_holding(boxes, filed, x, y, z);
    }
    EXPECT_LE(most_held, 4u);
    EXPECT_EQ(unlike_fresh, 0u) << "points held by other boxes than in a fresh index";
    EXPECT_EQ(wrong, 0u) << "wrong lookups";
    for (std::uint32_t i = 0; i < boxes.size(); ++i) index.remove(i);
    ASSERT_TRUE(index.empty());
  }
}

TEST(AreaIndex, BoundsBetweenFloatsAnswerExactly) {
  // Bounds that no float holds: a point on a bound is inside, the next
  // double beyond it outside.
  const std::vector<area_box> boxes = {
      {0.1, 0.3, 0.1, 0.3, 0.1, 0.3},
      {123456.7, 123456.9, -99999.9, -99999.7, 1.0 / 3, 2.0 / 3},
      {-999999.3, -999998.1, 999998.1, 999999.3, -0.7, 0.7},
  };
  for (bool built_at_once : {true, false}) {
    SCOPED_TRACE(built_at_once ? "built at once" : "box by box");
    area_index index;
    if (built_at_once) index.build(boxes);
    else
      for (std::uint32_t i = 0; i < boxes.size(); ++i) index.add(i, boxes[i]);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const area_box& b = boxes[i];
      const double low[3] = {b.minx, b.miny, b.minz}, high[3] = {b.maxx, b.maxy, b.maxz};
      for (int corner = 0; corner < 8; ++corner) {
        double p[3];
        for (int a = 0; a < 3; ++a) p[a] = (corner >> a & 1) ? high[a] : low[a];
        EXPECT_EQ(index.find(p[0], p[1], p[2], boxes), static_cast<std::int64_t>(i)) << i << " " << corner;
        for (int a = 0; a < 3; ++a) {
          double q[3] = {p[0], p[1], p[2]};
          q[a] = (corner >> a & 1) ? std::nextafter(high[a], HUGE_VAL)
                                   : std::nextafter(low[a], -HUGE_VAL);
          EXPECT_EQ(index.find(q[0], q[1], q[2], boxes), -1) << i << " " << corner << " " << a;
        }
      }
    }
  }
}

namespace {

// What a map of one edited kind should hold: every element ever added with
// its text, the removed ones marked, in the order added.
struct reference_element {
  area_box box;
  std::string text;
  bool alive = true;
};

// The newest live element with these bounds and text (what an edit names).
std::int64_t newest_named(const std::vector<reference_element>& list, const area_box& b,
                          const std::string& text) {
  for (std::size_t i = list.size(); i-- > 0;)
    if (list[i].alive && list[i].box == b && list[i].text == text)
      return static_cast<std::int64_t>(i);
  return -1;
}

std::string box_text(const area_box& b) {
  auto n = [](double v) { return std::to_string(static_cast<long long>(v)); };
  return n(b.minx) + ":" + n(b.maxx) + ":" + n(b.miny) + ":" + n(b.maxy) + ":" + n(b.minz) +
         ":" + n(b.maxz);
}

}  // namespace

TEST(WorldMap, EditsInTheMiddleLeaveTheMapOfARebuild) {
  // Per edited kind: its line prefix, the edits and the lookup.
  struct kind_case {
    const char* kind;
    bool (world_map::*spawn)(double, double, double, double, double, double,
                             const std::string&);
    bool (world_map::*remove)(double, double, double, double, double, double,
                              const std::string&);
    bool (world_map::*update)(double, double, double, double, double, double,
                              const std::string&, double, double, double, double, double, double,
                              const std::string&);
    std::string_view (world_map::*at)(double, double, double) const;
  };
  const kind_case kinds[] = {
      {"platform", &world_map::spawn_platform, &world_map::remove_platform,
       &world_map::update_platform, &world_map::tile_at},
      {"zone", &world_map::spawn_zone, &world_map::remove_zone, &world_map::update_zone,
       &world_map::zone_at},
  };
  // Per run: the elements loaded and the edits made. The long run removes
  // far more than the map holds, so the empty slots come to outnumber the
  // live ones and are dropped on the way.
  struct run_case {
    int elements;
    int edits;
    bool compacts;
  };
  const run_case runs[] = {{400, 600, false}, {100, 6000, true}};
  for (const run_case& r : runs)
  for (const kind_case& k : kinds) {
    SCOPED_TRACE(std::string(k.kind) + ", edits " + std::to_string(r.edits));
    std::mt19937 rng(5);
    // Few places and few texts, so copies of one element are common and an
    // edit names one of several.
    auto some_box = [&] {
      const double x = (rng() % 6) * 3, y = (rng() % 6) * 3;
      return area_box{x, x + rng() % 5, y, y + rng() % 5, 0, static_cast<double>(rng() % 2)};
    };
    const std::string texts[] = {"wood", "stone", "grass"};
    std::vector<reference_element> want;
    std::string text;
    for (int i = 0; i < r.elements; ++i) {
      want.push_back({some_box(), texts[rng() % 3]});
      text += std::string(k.kind) + ":" + box_text(want.back().box) + ":" + want.back().text + "\n";
    }
    world_map m;
    m.load(text);
    int compactions = 0;
    std::size_t sweep_edits = 0;  // the edits since the running sweep began
    std::vector<std::size_t> live;  // where in `want` the live elements are
    for (int i = 0; i < r.edits; ++i) {
      const bool sweeping = m.sweep(k.kind).active;
      // Mostly an element that is there (a live one from anywhere in the
      // list), now and then one that is not.
      live.clear();
      for (std::size_t j = 0; j < want.size(); ++j)
        if (want[j].alive) live.push_back(j);
      const reference_element& named = want[live.empty() ? rng() % want.size() : live[rng() % live.size()]];
      const area_box b = rng() % 8 ? named.box : some_box();
      const std::string name = rng() % 8 ? named.text : texts[rng() % 3];
      const std::int64_t target = newest_named(want, b, name);
      switch (rng() % 3) {
        case 0: {
          const area_box nb = some_box();
          const std::string nt = texts[rng() % 3];
          ASSERT_TRUE((m.*k.spawn)(nb.minx, nb.maxx, nb.miny, nb.maxy, nb.minz, nb.maxz, nt));
          want.push_back({nb, nt});
          break;
        }
        case 1:
          ASSERT_EQ((m.*k.remove)(b.minx, b.maxx, b.miny, b.maxy, b.minz, b.maxz, name),
                    target >= 0);
          if (target >= 0) want[static_cast<std::size_t>(target)].alive = false;
          break;
        default: {
          const area_box nb = some_box();
          const std::string nt = texts[rng() % 3];
          ASSERT_EQ((m.*k.update)(b.minx, b.maxx, b.miny, b.maxy, b.minz, b.maxz, name, nb.minx,
                                  nb.maxx, nb.miny, nb.maxy, nb.minz, nb.maxz, nt),
                    target >= 0);
          if (target >= 0) want[static_cast<std::size_t>(target)] = {nb, nt};
        }
      }
      if (sweeping) ++sweep_edits;
      if (sweeping && !m.sweep(k.kind).active) {
        // The slots left empty are those emptied while it ran.
        ++compactions;
        ASSERT_LE(m.slot_count(k.kind), m.texts(k.kind).size() + sweep_edits);
        sweep_edits = 0;
      }
    }
    EXPECT_EQ(compactions > 0, r.compacts);
    // The empty slots never outnumber the live ones by more than a few.
    EXPECT_LE(m.slot_count(k.kind), 2 * m.texts(k.kind).size() + 1025);
    // The texts: the live elements in the order added, each as edited.
    std::vector<std::string> want_texts;
    std::string rebuilt_text;
    for (const reference_element& e : want)
      if (e.alive) {
        want_texts.push_back(box_text(e.box) + ":" + e.text);
        rebuilt_text += std::string(k.kind) + ":" + want_texts.back() + "\n";
      }
    ASSERT_EQ(m.texts(k.kind), want_texts);
    // Every lookup answers as a scan of the elements would, and as on the
    // same map loaded afresh.
    world_map rebuilt;
    rebuilt.load(rebuilt_text);
    for (double x = -1; x <= 21; x += 0.5)
      for (double y = -1; y <= 21; y += 0.5)
        for (double z : {0.0, 1.0}) {
          std::string_view newest;
          for (std::size_t i = want.size(); i-- > 0;)
            if (want[i].alive && want[i].box.contains(x, y, z)) {
              newest = want[i].text;
              break;
            }
          ASSERT_EQ((m.*k.at)(x, y, z), newest) << x << " " << y << " " << z;
          ASSERT_EQ((rebuilt.*k.at)(x, y, z), newest) << x << " " << y << " " << z;
        }
  }
}
