// Maps whose elements repeat or crowd together: many identical elements,
// and boxes closer together than a float's step near the edge of the map.
// Each answers as any map does, and costs what a spread-out map of the same
// size costs: shown by a wide contrast between the two, timed alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "engine/world/map.h"

namespace {

// The least of three runs of f, in seconds: the run other programs on the
// machine disturbed least.
template <class F>
double least_of_three(F&& f) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

std::string platform_line(double x, double y, const std::string& type) {
  const std::string sx = std::to_string(x), sy = std::to_string(y);
  return "platform:" + sx + ":" + sx + ":" + sy + ":" + sy + ":0:0:" + type + "\n";
}

TEST(MapCrowded, IdenticalElementsAreEditedNewestFirst) {
  world_map m;
  ASSERT_EQ(m.load("platform:0:10:0:10:0:0:wood\n"
                   "platform:0:10:0:10:0:0:wood\n"
                   "platform:0:10:0:10:0:0:wood\n"
                   "platform:20:30:0:10:0:0:wood\n"),
            4u);
  // The newest two of the three take another name, the older one first
  // joining the group after the newer: each edit names the newest left.
  ASSERT_TRUE(m.update_platform(0, 10, 0, 10, 0, 0, "wood", 0, 10, 0, 10, 0, 0, "stone"));
  EXPECT_EQ(m.last_slot(), 2u);
  ASSERT_TRUE(m.update_platform(0, 10, 0, 10, 0, 0, "wood", 0, 10, 0, 10, 0, 0, "stone"));
  EXPECT_EQ(m.last_slot(), 1u);
  EXPECT_EQ(m.tile_at(5, 5, 0), "stone");
  struct step {
    const char* type;
    bool removed;
    std::size_t slot;
  };
  const step steps[] = {{"stone", true, 2}, {"stone", true, 1}, {"stone", false, 0},
                        {"wood", true, 0},  {"wood", false, 0}};
  for (const step& s : steps) {
    SCOPED_TRACE(s.type);
    ASSERT_EQ(m.remove_platform(0, 10, 0, 10, 0, 0, s.type), s.removed);
    if (s.removed) {
      EXPECT_EQ(m.last_slot(), s.slot);
    }
  }
  EXPECT_EQ(m.tile_at(5, 5, 0), "");
  EXPECT_EQ(m.tile_at(25, 5, 0), "wood");
  // Added again, the copies answer from the newest.
  ASSERT_TRUE(m.spawn_platform(0, 10, 0, 10, 0, 0, "wood"));
  ASSERT_TRUE(m.spawn_platform(0, 10, 0, 10, 0, 0, "wood"));
  ASSERT_TRUE(m.remove_platform(0, 10, 0, 10, 0, 0, "wood"));
  EXPECT_EQ(m.last_slot(), 5u);
  EXPECT_EQ(m.tile_at(5, 5, 0), "wood");
}

// 40,000 copies of one platform load and are edited as fast as 40,000
// different ones, to within a factor the machine's noise never reaches
// (the copies were each filed after all before them: a hundred times
// slower at this size).
TEST(MapCrowded, IdenticalElementsCostWhatDistinctOnesDo) {
  constexpr int count = 40'000, edits = 2'000;
  std::string same, distinct;
  for (int i = 0; i < count; ++i) {
    same += platform_line(5, 5, "wood");
    distinct += platform_line(i % 200, i / 200, "wood");
  }
  world_map m;
  const double load_same = least_of_three([&] { ASSERT_EQ(m.load(same), std::size_t{count}); });
  const double edit_same = least_of_three([&] {
    for (int i = 0; i < edits; ++i) {
      ASSERT_TRUE(m.remove_platform(5, 5, 5, 5, 0, 0, "wood"));
      ASSERT_TRUE(m.spawn_platform(5, 5, 5, 5, 0, 0, "wood"));
    }
  });
  EXPECT_EQ(m.element_count(), std::size_t{count});
  EXPECT_EQ(m.tile_at(5, 5, 0), "wood");
  const double load_distinct = least_of_three([&] { ASSERT_EQ(m.load(distinct), std::size_t{count}); });
  const double edit_distinct = least_of_three([&] {
    for (int i = 0; i < edits; ++i) {
      const double x = i % 200, y = i / 200;
      ASSERT_TRUE(m.remove_platform(x, x, y, y, 0, 0, "wood"));
      ASSERT_TRUE(m.spawn_platform(x, x, y, y, 0, 0, "wood"));
    }
  });
  EXPECT_LT(load_same, 10 * load_distinct) << load_same << " s against " << load_distinct << " s";
  EXPECT_LT(edit_same, 10 * edit_distinct) << edit_same << " s against " << edit_distinct << " s";
}

// Boxes a float cannot tell apart near the edge of the map (20,000 boxes
// within 0.02, where a float's step is 0.0625) each answer for themselves,
// and a lookup among them costs what it does among the same boxes near the
// middle of the map (where the index once checked every box of the crowd).
TEST(MapCrowded, BoxesCrowdedNearTheEdgeAnswerAsNearTheMiddle) {
  constexpr int count = 20'000;
  constexpr double spacing = 1e-6, width = 5e-7;
  auto make = [&](double base) {
    auto m = std::make_unique<world_map>();
    for (int i = 0; i < count; ++i) {
      const double x = base + i * spacing;
      EXPECT_TRUE(m->spawn_platform(x, x + width, 0, 1, 0, 0, "t" + std::to_string(i)));
    }
    return m;
  };
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "loaded" : "spawned");
    std::unique_ptr<world_map> near_edge = make(999'999.9), near_middle = make(0.5);
    if (loaded) {
      // The same boxes filed at once, as a load does.
      for (auto* m : {&near_edge, &near_middle}) {
        std::string text;
        for (const std::string& t : (*m)->texts("platform")) text += "platform:" + t + "\n";
        auto fresh = std::make_unique<world_map>();
        ASSERT_EQ(fresh->load(text), std::size_t{count});
        *m = std::move(fresh);
      }
    }
    auto look_up = [&](const world_map& m, double base) {
      for (int i = 0; i < count; i += 7) {
        const double x = base + i * spacing;
        ASSERT_EQ(m.tile_at(x + width / 2, 0.5, 0), "t" + std::to_string(i));
        ASSERT_EQ(m.tile_at(x + width + (spacing - width) / 2, 0.5, 0), "");
      }
    };
    const double at_edge = least_of_three([&] { look_up(*near_edge, 999'999.9); });
    const double at_middle = least_of_three([&] { look_up(*near_middle, 0.5); });
    EXPECT_LT(at_edge, 10 * at_middle) << at_edge << " s against " << at_middle << " s";
  }
}

// The name table moves to a bigger one a few names at a time while edits
// go on: every name stays found, whichever table holds it.
TEST(MapCrowded, NamesStayFoundWhileTheTableGrows) {
  world_map m;
  constexpr int count = 30'000;
  auto name = [](int i) { return "p" + std::to_string(i); };
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(m.spawn_platform(i, i, 0, 0, 0, 0, name(i)));
    if (i % 3 == 2) {
      ASSERT_TRUE(m.update_platform(i - 1, i - 1, 0, 0, 0, 0, name(i - 1), i - 1, i - 1, 0, 0, 0, 0,
                                    "renamed " + name(i - 1)));
      ASSERT_TRUE(m.remove_platform(i - 2, i - 2, 0, 0, 0, 0, name(i - 2)));
    }
  }
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    if (i % 3 == 0 && i + 2 < count) {
      EXPECT_FALSE(m.remove_platform(i, i, 0, 0, 0, 0, name(i)));
      EXPECT_EQ(m.tile_at(i, 0, 0), "");
    } else if (i % 3 == 1 && i + 1 < count) {
      EXPECT_EQ(m.tile_at(i, 0, 0), "renamed " + name(i));
      EXPECT_FALSE(m.remove_platform(i, i, 0, 0, 0, 0, name(i)));
      EXPECT_TRUE(m.remove_platform(i, i, 0, 0, 0, 0, "renamed " + name(i)));
    } else {
      EXPECT_TRUE(m.remove_platform(i, i, 0, 0, 0, 0, name(i)));
    }
  }
  EXPECT_EQ(m.element_count(), 0u);
}

}  // namespace
