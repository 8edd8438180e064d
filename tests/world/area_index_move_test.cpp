// Boxes moved in the area index, by a nudge within their leaf or far
// across the map: every lookup still answers as a scan of all boxes does.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/world/area_index.h"
#include "tests/support/frame_cost.h"

namespace {

std::int64_t scan(const std::vector<area_box>& boxes, const std::vector<bool>& filed, double x,
                  double y, double z) {
  for (std::size_t id = boxes.size(); id-- > 0;)
    if (filed[id] && boxes[id].contains(x, y, z)) return static_cast<std::int64_t>(id);
  return -1;
}

area_box tile(double x, double y, double size) { return {x, x + size, y, y + size, 0, 2}; }

TEST(AreaIndexMove, LookupsAnswerAsAScanAfterNudgesAndFarMoves) {
  std::mt19937 rng(11);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  // A grid of 4,000 tiles (a tree several levels deep), some near the
  // edge of the map, where a float step is coarse.
  std::vector<area_box> boxes;
  for (int i = 0; i < 4000; ++i) {
    const double base = i % 4 == 0 ? 999'000.0 : 0.0;
    boxes.push_back(tile(base + (i % 80) * 12.0, (i / 80) * 12.0, 10));
  }
  std::vector<bool> filed(boxes.size(), true);
  area_index index;
  index.build(boxes);

  auto check = [&](int probes) {
    for (int p = 0; p < probes; ++p) {
      // Points near a random box's edges, where a stale bound would show.
      const area_box& b = boxes[rng() % boxes.size()];
      const double x = uniform(b.minx - 2, b.maxx + 2), y = uniform(b.miny - 2, b.maxy + 2);
      const double z = uniform(-1, 3);
      ASSERT_EQ(index.find(x, y, z, boxes), scan(boxes, filed, x, y, z)) << x << " " << y << " " << z;
    }
  };

  for (int round = 0; round < 40; ++round) {
    for (int m = 0; m < 100; ++m) {
      const std::uint32_t id = rng() % boxes.size();
      area_box to = boxes[id];
      switch (rng() % 4) {
        case 0:  // a nudge, mostly within the leaf
          to = tile(to.minx + uniform(-3, 3), to.miny + uniform(-3, 3), to.maxx - to.minx);
          break;
        case 1:  // a jump across the map
          to = tile(uniform(-999'000, 998'000), uniform(-999'000, 998'000), uniform(0, 40));
          break;
        case 2:  // grown where it is
          to.maxx += uniform(0, 30);
          to.maxz += 5;
          break;
        default:  // shrunk to a point
          to.maxx = to.minx;
          to.maxy = to.miny;
      }
      boxes[id] = to;
      index.move(id, to);
    }
    check(400);
  }
  EXPECT_EQ(index.size(), boxes.size());
}

TEST(AreaIndexMove, MovingABoxNotFiledFilesIt) {
  std::vector<area_box> boxes = {tile(0, 0, 10), tile(100, 100, 10)};
  area_index index;
  index.add(0, boxes[0]);
  index.move(1, boxes[1]);
  EXPECT_EQ(index.size(), 2u);
  EXPECT_EQ(index.find(105, 105, 1, boxes), 1);
  // A box moved onto another answers over it when its id is higher.
  boxes[1] = tile(2, 2, 3);
  index.move(1, boxes[1]);
  EXPECT_EQ(index.find(3, 3, 1, boxes), 1);
  EXPECT_EQ(index.find(105, 105, 1, boxes), -1);
  EXPECT_EQ(index.find(8, 8, 1, boxes), 0);
}

}  // namespace

// An owner that drops its lowest ids and moves the others down keeps its
// lookups as cheap as an index filed fresh with what is left, even where
// every box holds the point (ambiences stacked over one place): the highest
// id is found and the rest passed over, never all of them walked.
TEST(AreaIndexMove, LookupsAfterIdsMovedDownCostWhatAFreshIndexDoes) {
  constexpr std::uint32_t count = 40000, dropped = count / 2;
  std::vector<area_box> boxes;
  for (std::uint32_t id = 0; id < count; ++id) boxes.push_back({-1.0 - id * 1e-3, 1.0 + id * 1e-3, -1, 1, -1, 1});
  area_index moved;
  for (std::uint32_t id = 0; id < count; ++id) moved.add(id, boxes[id]);
  for (std::uint32_t id = 0; id < dropped; ++id) moved.remove(id);
  for (std::uint32_t id = dropped; id < count; ++id) moved.move_id(id, id - dropped);
  const std::vector<area_box> left(boxes.begin() + dropped, boxes.end());
  area_index fresh;
  fresh.build(left);

  std::int64_t found_moved = 0, found_fresh = 0;
  const double moved_seconds = testsupport::median_seconds([&] {
    for (int i = 0; i < 200; ++i) found_moved = moved.find(0, 0, 0, left);
  });
  const double fresh_seconds = testsupport::median_seconds([&] {
    for (int i = 0; i < 200; ++i) found_fresh = fresh.find(0, 0, 0, left);
  });
  EXPECT_EQ(found_moved, count - dropped - 1);
  EXPECT_EQ(found_fresh, count - dropped - 1);
  // A walk of every box costs hundreds of times a lookup that finds the
  // highest and stops.
  EXPECT_LT(moved_seconds, 10 * fresh_seconds + 1e-4)
      << "moved " << moved_seconds * 1e6 << " us, fresh " << fresh_seconds * 1e6 << " us";
}
