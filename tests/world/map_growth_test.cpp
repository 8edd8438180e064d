// A map that grows by additions alone, from a small load to as many
// elements as a map may hold: its lists take their room in one step, never
// by doubling, which on the biggest maps copied them whole in one edit.
#include <gtest/gtest.h>

#include <set>

#include "engine/world/map.h"

TEST(MapGrowth, AMapGrowingByAdditionsTakesItsRoomOnce) {
  world_map m;
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "platform:" + std::to_string(i) + ":" + std::to_string(i) + ":0:0:0:0:wood\n";
  m.load(text);
  std::set<std::size_t> rooms{m.slot_room("platform")};
  for (std::size_t i = 1000; i < world_map::max_elements; ++i) {
    const double x = static_cast<double>(i % 1000), y = static_cast<double>(i / 1000);
    ASSERT_TRUE(m.spawn_platform(x, x, y, y, 0, 0, "grass"));
    rooms.insert(m.slot_room("platform"));
  }
  // The room of the load, then the room for all a kind can come to.
  EXPECT_LE(rooms.size(), 2u);
  EXPECT_EQ(m.tile_at(999, 499, 0), "grass");
  EXPECT_EQ(m.tile_at(5, 0, 0), "wood");
  EXPECT_EQ(m.texts("platform").size(), world_map::max_elements);
}
