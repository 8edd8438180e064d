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
