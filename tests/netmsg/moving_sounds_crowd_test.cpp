// Many moving sounds from the server: each message finds its sound at once,
// and what the server may make the client hold is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>

#include "engine/world/moving_sound.h"
#include "game/world/moving_sounds.h"
#include "globals/globals.h"
#include "tests/netmsg/server_message_fixture.h"
#include "tests/support/frame_cost.h"

namespace {

// How many lines of `text` hold `part`.
int msound_lines_with(const std::string& text, const std::string& part) {
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.find(part) != std::string::npos) ++count;
  return count;
}

std::string msound_id(int i) { return "crowd" + std::to_string(i); }

}  // namespace

class moving_sounds_crowd : public server_messages {
 protected:
  moving_sounds_crowd() { g.mapname = "main"; }

  // `count` sounds of another map created, each moved, each destroyed, through
  // the server's messages; false when that takes longer than `budget` seconds
  // (checked as it goes, so that a slow client fails the test soon).
  static bool crowd_comes_and_goes(int count, double budget) {
    const auto start = std::chrono::steady_clock::now();
    auto within = [&] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <= budget;
    };
    for (int i = 0; i < count; ++i) {
      command("createmsound " + msound_id(i) + " beep 1 2 0 elsewhere 0");
      if (i % 1000 == 999 && !within()) return false;
    }
    if (g.msounds.size() != static_cast<std::size_t>(count)) return false;
    // The newest first, the oldest last: each at the far end of a list.
    for (int i = count - 1; i >= 0; --i) {
      command("updatemsound " + msound_id(i) + " 5 6 0 -10");
      if (i % 1000 == 0 && !within()) return false;
    }
    if (g.msounds.front()->x != 5 || g.msounds.back()->volume != -10) return false;
    for (int i = 0; i < count; ++i) {
      command("destroymsound " + msound_id(i));
      if (i % 1000 == 999 && !within()) return false;
    }
    return g.msounds.empty() && within();
  }
};

// A message costs about the same among 100,000 sounds as among 1,000: a
// search through the list made it cost a hundred times more.
TEST_F(moving_sounds_crowd, AMessageCostsTheSameAmongManySoundsAsAmongFew) {
  const double few = testsupport::median_seconds([] { ASSERT_TRUE(crowd_comes_and_goes(1000, 1e9)); });
  const double budget = few * 100 * 10;  // ten times the cost of each message among a thousand
  EXPECT_TRUE(crowd_comes_and_goes(100'000, budget))
      << "100,000 sounds took longer than " << budget << " s; 1,000 took " << few << " s";
  destroy_all_msounds();
}

// What a create the client refuses, what it keeps, and that each kind of
// refusal is said once however often the server repeats it.
TEST_F(moving_sounds_crowd, OversizedAndTooManySoundsAreRefusedAndSaidOnce) {
  // The protocol's bounds (256 bytes), written out rather than read from
  // the client's constants, so that a bound moved in the client shows.
  const std::string longest_id(256, 'i');
  const std::string longest_sound(256 - 4, 's');  // ".ogg" goes on
  const std::string longest_map(256, 'm');
  struct row {
    std::string id, sound, map;
    bool kept;
    std::string said;  // the refusal's line
  };
  const row rows[] = {
      {longest_id, "beep", "main", true, ""},
      {longest_id + "i", "beep", "main", false, "refused an identifier of"},
      {std::string(1 << 20, 'i'), "beep", "main", false, "refused an identifier of"},
      {"big1", longest_sound, "elsewhere", true, ""},
      {"big2", longest_sound + "s", "elsewhere", false, "refused a sound or map name of"},
      {"big3", "beep", longest_map, true, ""},
      {"big4", "beep", longest_map + "m", false, "refused a sound or map name of"},
  };
  testing::internal::CaptureStderr();
  for (const row& r : rows) {
    for (int again = 0; again < 3; ++again) command("createmsound " + r.id + " " + r.sound + " 1 1 0 " + r.map + " 0");
    const bool kept = std::any_of(g.msounds.begin(), g.msounds.end(), [&](const auto& m) { return m->id == r.id; });
    EXPECT_EQ(kept, r.kept) << r.id.size() << "-byte id, " << r.sound.size() << "-byte sound, " << r.map.size()
                            << "-byte map";
  }
  EXPECT_EQ(g.msounds.size(), 3u);

  // Waiting ones up to the bound (the first row plays); beyond it only one
  // that plays is kept.
  const std::size_t full = max_waiting_msounds + 1;
  for (std::size_t i = g.msounds.size(); i < full; ++i)
    command("createmsound " + msound_id(static_cast<int>(i)) + " beep 1 1 0 elsewhere 0");
  ASSERT_EQ(g.msounds.size(), full);
  for (int again = 0; again < 3; ++again)
    command("createmsound onemore" + std::to_string(again) + " beep 1 1 0 elsewhere 0");
  EXPECT_EQ(g.msounds.size(), full);
  command("createmsound heard beep 3 3 0 main 0");
  EXPECT_EQ(g.msounds.size(), full + 1);
  EXPECT_TRUE(std::any_of(g.msounds.begin(), g.msounds.end(),
                          [](const auto& m) { return m->id == "heard" && m->loopint; }));
  // A destroyed one makes room for one more.
  command("destroymsound big1");
  command("createmsound onemore elsewhere 1 1 0 elsewhere 0");
  EXPECT_EQ(g.msounds.size(), full + 1);
  const std::string said = testing::internal::GetCapturedStderr();

  EXPECT_EQ(msound_lines_with(said, "refused an identifier of"), 1) << said.substr(0, 2000);
  EXPECT_EQ(msound_lines_with(said, "refused a sound or map name of"), 1) << said.substr(0, 2000);
  EXPECT_EQ(msound_lines_with(said, "are waiting already"), 1) << said.substr(0, 2000);
  EXPECT_LT(said.size(), 2000u);  // no id or name repeated back
  destroy_all_msounds();
}

// Sounds that play are bounded too (each holds a pool item, real or kept
// virtual by the sound budget): beyond the bound a create is dropped and
// said once; a destroyed one makes room again.
TEST_F(moving_sounds_crowd, PlayingSoundsBeyondTheBoundAreRefusedOnce) {
  testing::internal::CaptureStderr();
  for (std::size_t i = 0; i < max_looping_msounds + 3; ++i)
    command("createmsound " + msound_id(static_cast<int>(i)) + " beep 1 1 0 main 0");
  const std::string said = testing::internal::GetCapturedStderr();
  const auto looping = [] {
    return static_cast<std::size_t>(
        std::count_if(g.msounds.begin(), g.msounds.end(), [](const auto& m) { return m->loopint != nullptr; }));
  };
  EXPECT_EQ(looping(), max_looping_msounds);
  EXPECT_EQ(g.msounds.size(), max_looping_msounds);
  EXPECT_EQ(msound_lines_with(said, "that play already"), 1) << said.substr(0, 2000);
  command("destroymsound " + msound_id(0));
  command("createmsound last beep 1 1 0 main 0");
  EXPECT_TRUE(std::any_of(g.msounds.begin(), g.msounds.end(),
                          [](const auto& m) { return m->id == "last" && m->loopint; }));
  destroy_all_msounds();
}
