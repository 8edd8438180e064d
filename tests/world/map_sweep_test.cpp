// The map drops its empty slots a share per edit: no single edit of a big
// map renumbers all its elements at once.

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/world/map.h"

namespace {

// Each live element's slot by its text (the texts are all different).
std::unordered_map<std::string, std::size_t> slots_by_text(const world_map& m) {
  std::unordered_map<std::string, std::size_t> out;
  for (std::size_t slot = 0; slot < m.slot_count("platform"); ++slot)
    if (std::string text = m.element_text("platform", slot); !text.empty()) out[text] = slot;
  return out;
}

}  // namespace

TEST(MapSweep, NoEditRenumbersMoreThanAShareOfABigMap) {
  // 16,000 platforms, the oldest removed one by one: past the middle the
  // empty slots outnumber the live ones and go, but a share at a time, so
  // no edit moves more than a few of the 8,000 live ones.
  constexpr int count = 16'000;
  auto x_of = [](int i) { return static_cast<double>(i % 200) * 3; };
  auto y_of = [](int i) { return static_cast<double>(i / 200) * 3; };
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "platform:" + std::to_string(x_of(i)) + ":" + std::to_string(x_of(i) + 1) + ":" +
            std::to_string(y_of(i)) + ":" + std::to_string(y_of(i) + 1) + ":0:0:tile" +
            std::to_string(i) + "\n";
  world_map m;
  ASSERT_EQ(m.load(text), static_cast<std::size_t>(count));
  auto remove = [&](int i) {
    return m.remove_platform(x_of(i), x_of(i) + 1, y_of(i), y_of(i) + 1, 0, 0,
                             "tile" + std::to_string(i));
  };
  int removed = 0;
  while (removed < count / 2 - 1) ASSERT_TRUE(remove(removed++));
  ASSERT_EQ(m.slot_count("platform"), static_cast<std::size_t>(count));

  std::size_t most_moved = 0;
  auto before = slots_by_text(m);
  for (int edit = 0; edit < 30; ++edit) {
    ASSERT_TRUE(remove(removed++));
    const auto after = slots_by_text(m);
    std::size_t moved = 0;
    for (const auto& [line, slot] : after) moved += before.at(line) != slot;
    most_moved = std::max(most_moved, moved);
    before = after;
  }
  // Renumbering all live ones in one edit moves about 8,000.
  EXPECT_LE(most_moved, 2048u);
  // And the empty slots are gone all the same.
  EXPECT_LT(m.slot_count("platform"), static_cast<std::size_t>(count / 2 + 100));
  EXPECT_EQ(m.texts("platform").size(), static_cast<std::size_t>(count - removed));
  EXPECT_EQ(m.tile_at(x_of(count - 1), y_of(count - 1), 0), "tile" + std::to_string(count - 1));
  EXPECT_EQ(m.tile_at(x_of(removed - 1), y_of(removed - 1), 0), "");
}

// Loaded once with elements, then with none of the kind: the edits after
// build it up from slot 0 again. Two platforms alike, then a crowd that is
// removed again, so the sweep moves the two down: the server's two
// removals of the pair each take one, and the place is empty after.
TEST(MapSweep, APairAddedAfterAReloadIsRemovedWholeOnceTheSweepMovedIt) {
  world_map m;
  ASSERT_EQ(m.load("platform:0:1:0:1:0:0:a\nplatform:2:3:0:1:0:0:b\nplatform:4:5:0:1:0:0:c\n"
                   "platform:6:7:0:1:0:0:d\n"),
            4u);
  ASSERT_EQ(m.load("zone:0:100:0:100:0:0:field\n"), 1u);
  ASSERT_TRUE(m.spawn_platform(50, 51, 50, 51, 0, 0, "solo"));
  ASSERT_TRUE(m.spawn_platform(10, 11, 10, 11, 0, 0, "twin"));
  ASSERT_TRUE(m.spawn_platform(10, 11, 10, 11, 0, 0, "twin"));
  constexpr int crowd = 1100;
  for (int i = 0; i < crowd; ++i) ASSERT_TRUE(m.spawn_platform(30, 31, 30, 31, 0, 0, "crowd"));
  ASSERT_TRUE(m.remove_platform(50, 51, 50, 51, 0, 0, "solo"));
  for (int i = 0; i < crowd; ++i) ASSERT_TRUE(m.remove_platform(30, 31, 30, 31, 0, 0, "crowd")) << i;
  EXPECT_EQ(m.tile_at(30.5, 30.5, 0), "");
  // The sweep has moved the pair down from where they were added.
  EXPECT_EQ(m.element_text("platform", 0), "10:11:10:11:0:0:twin");
  EXPECT_EQ(m.element_text("platform", 1), "10:11:10:11:0:0:twin");

  EXPECT_EQ(m.tile_at(10.5, 10.5, 0), "twin");
  EXPECT_TRUE(m.remove_platform(10, 11, 10, 11, 0, 0, "twin"));
  EXPECT_EQ(m.tile_at(10.5, 10.5, 0), "twin");
  EXPECT_TRUE(m.remove_platform(10, 11, 10, 11, 0, 0, "twin"));
  EXPECT_EQ(m.tile_at(10.5, 10.5, 0), "");
  EXPECT_FALSE(m.remove_platform(10, 11, 10, 11, 0, 0, "twin"));
  EXPECT_TRUE(m.texts("platform").empty());
}
