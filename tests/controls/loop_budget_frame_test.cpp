// The frame among more looping sounds than the sound layer gives real
// sources: the nearest are heard, the rest wait, and keys, interface sounds
// and one-shots are still answered at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "game/netmsg/netloop.h"
#include "game/world/map_access.h"
#include "game/world/world_sounds.h"
#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"
#include "tests/support/sound_log.h"
#include "tests/support/wait_limit.h"

namespace {

// In place before any test of the program plays a sound.
testsupport::sound_log loop_budget_log;

// The world's loops hold half of the 256 sources the layer allows; a frame
// starts at most 16 of them.
constexpr std::size_t loop_budget_share = 128;
constexpr std::size_t loop_budget_starts_per_frame = 16;

// 5,000 point sources along y = 50, fifty on each tile from x 0 to 99: from
// anywhere on the line all of them are within hearing; and a quiet
// ambience over the whole platform.
std::string loop_budget_line_map() {
  std::string text = "platform:0:100:0:100:0:0:grass\n";
  for (int x = 0; x < 100; ++x)
    for (int k = 0; k < 50; ++k)
      text += "src:" + std::to_string(x) + ":" + std::to_string(x) + ":50:50:0:0:rainext.ogg:-10\n";
  return text + "amb:0:100:0:100:0:5:rainhome.ogg:-30\n";
}

// The looping sounds of `name` that hold a real source on the main pool.
std::vector<pool_item> loop_budget_real(const std::string& name) {
  std::vector<pool_item> out;
  for (const pool_item& item : g.p.items)
    if (item->looping && item->filename == name && g.p.sound_is_playing(item)) out.push_back(item);
  return out;
}

double loop_budget_distance(const pool_item& item) {
  return std::hypot(item->x - g.me.x, item->y - g.me.y, item->z - g.me.z);
}

// "play NAME" lines less "stop NAME" lines of the log: the sounds of that
// name the log says are playing.
long loop_budget_logged_playing(const std::vector<std::string>& lines, const std::string& name) {
  long n = 0;
  for (const std::string& line : lines) {
    if (line == "play " + name) ++n;
    if (line == "stop " + name) --n;
  }
  return n;
}

std::size_t loop_budget_count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Frames until the loops are settled (no ranking due, and three frames in a
// row that start and stop nothing), each starting a few at most.
void loop_budget_settle(const std::function<void()>& one_frame) {
  int quiet = 0;
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while ((quiet < 3 || g.p.loops_settling()) && std::chrono::steady_clock::now() < deadline) {
    const std::size_t logged = loop_budget_log.lines().size(), played = loop_budget_log.played().size();
    one_frame();
    EXPECT_LE(loop_budget_log.played().size() - played, loop_budget_starts_per_frame);
    quiet = loop_budget_log.lines().size() == logged ? quiet + 1 : 0;
  }
  EXPECT_TRUE(quiet >= 3 && !g.p.loops_settling()) << "the loops never settled";
}

void loop_budget_message(const std::string& text) {
  g.e = network_event{event_receive, 0, 0, text};
  netloop(false, false);
}

}  // namespace

// On a map of 5,000 sources all heard at once: a frame starts only a few
// (the frame that started them all took seconds), the key pressed next is
// answered in its frame with its sound, and once the loops have come in
// the ambience around the listener and the nearest sources hold the
// budget's share, no more; walking away and back swaps them, and the sound
// log says what really plays.
TEST_F(controls_test, AMapOfManyHeardSourcesPlaysTheNearestWithinTheBudget) {
  with_sounds();
  g.mapready = true;
  g.me = vector(50, 50, 0);
  load_map(loop_budget_line_map());
  loop_budget_log.clear();
  frame();  // the sources are heard
  std::size_t logged = loop_budget_log.lines().size();
  EXPECT_GT(logged, 0u);
  EXPECT_LE(logged, loop_budget_starts_per_frame);

  requests();
  press({SDLK_d});
  const strings asked = requests();
  EXPECT_NE(std::find(asked.begin(), asked.end(), "facing 45"), asked.end());
  const std::vector<std::string> lines = loop_budget_log.lines();
  EXPECT_EQ(loop_budget_count(lines, "play turn.ogg"), 1u);
  EXPECT_LE(lines.size() - logged, loop_budget_starts_per_frame + 1);

  const double places[] = {50, 20, 50, 80};
  for (const double x : places) {
    g.me = vector(x, 50, 0);
    loop_budget_settle([&] { frame(); });
    // The ambience the listener is inside is heard first, however quiet;
    // 150 sources within a tile of the listener fill the rest of the share.
    EXPECT_EQ(loop_budget_real("rainhome.ogg").size(), 1u) << "at " << x;
    const std::vector<pool_item> real = loop_budget_real("rainext.ogg");
    EXPECT_EQ(real.size() + 1, loop_budget_share) << "at " << x;
    double farthest = 0;
    for (const pool_item& item : real) farthest = std::max(farthest, loop_budget_distance(item));
    EXPECT_LE(farthest, 1.0) << "at " << x;
    EXPECT_EQ(loop_budget_logged_playing(loop_budget_log.lines(), "rainext.ogg"), static_cast<long>(real.size()))
        << "at " << x;
  }

  // An interface sound and a one-shot of the world still play.
  press({SDLK_d});
  EXPECT_EQ(loop_budget_count(loop_budget_log.lines(), "play turn.ogg"), 2u);
  const pool_item beep = play_world_3d("beep.ogg", 81, 50, 0, 0);
  ASSERT_TRUE(beep);
  EXPECT_TRUE(g.p.sound_is_playing(beep));
  EXPECT_EQ(loop_budget_real("rainext.ogg").size() + 1, loop_budget_share);
}

// 2,000 looping moving sounds along a line from the player: the nearest
// hold the budget's share; the player's move, and a far sound's move to
// the player, swap them.
TEST_F(controls_test, ManyMovingSoundsPlayTheNearestWithinTheBudget) {
  with_sounds();
  g.mapready = true;
  load_map("platform:0:1000:0:20:0:0:grass\n");
  g.me = vector(0, 10, 0);
  frame();
  loop_budget_log.clear();
  for (int i = 0; i < 2000; ++i)
    loop_budget_message("createmsound car" + std::to_string(i) + " rainhome " + std::to_string(i * 0.5) + " 10 0 " +
                        g.mapname + " 0");
  ASSERT_EQ(g.msounds.size(), 2000u);
  EXPECT_LE(loop_budget_log.played().size(), loop_budget_starts_per_frame);

  auto settle = [&] { loop_budget_settle([&] { frame(); }); };
  auto check_nearest = [&](double farthest_allowed, const char* where) {
    const std::vector<pool_item> real = loop_budget_real("rainhome.ogg");
    EXPECT_EQ(real.size(), loop_budget_share) << where;
    double farthest = 0;
    for (const pool_item& item : real) farthest = std::max(farthest, loop_budget_distance(item));
    EXPECT_LE(farthest, farthest_allowed) << where;
    EXPECT_EQ(loop_budget_logged_playing(loop_budget_log.lines(), "rainhome.ogg"), static_cast<long>(real.size()))
        << where;
  };

  settle();
  check_nearest(63.5, "at the line's start");  // the sounds 0 to 127
  g.me = vector(500, 10, 0);
  settle();
  check_nearest(32, "halfway along");  // 63 on each side, and the two 32 away
  // The farthest sound comes to the player.
  loop_budget_message("updatemsound car1999 500 11 0 0");
  settle();
  const std::vector<pool_item> real = loop_budget_real("rainhome.ogg");
  EXPECT_TRUE(std::any_of(real.begin(), real.end(), [](const pool_item& item) { return item->x == 500 && item->y == 11; }));
  check_nearest(32, "with the last one beside the player");
}
