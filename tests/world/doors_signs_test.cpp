// Door moves and signs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "engine/world/door.h"
#include "game/world/doors.h"
#include "game/world/map_access.h"
#include "game/world/signs.h"
#include "globals/globals.h"
#include "tests/support/frame_cost.h"
#include "tests/support/wait_limit.h"
#include "tests/world/world_fixture.h"

using namespace std::chrono_literals;

class doors_signs : public world_test {
 protected:
  // What the door key does when the player uses the door at index i.
  void use_door(std::size_t i) {
    g.doors[i]->moving = true;
    g.dmoving = true;
    g.can_move = false;
  }
  // Runs the door step each frame until the move gives movement back.
  bool run_until_free(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      doorcheckloop();
      if (g.can_move && !g.dmoving) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
};

TEST_F(doors_signs, DoorMoveEndsAndGivesMovementBack) {
  spawn_door(4, 7, 0, 150, 12, 13, 1, "dooropen.ogg", "doorclose.ogg", "dooruse.ogg", "true");
  ASSERT_EQ(g.doors.size(), 1u);
  const door& d = *g.doors[0];
  EXPECT_EQ(d.dx, 4);
  EXPECT_EQ(d.ds3, "dooruse.ogg");
  EXPECT_TRUE(d.exitdoor);

  doorcheckloop();  // nothing moves yet
  EXPECT_TRUE(pool_sounds().empty());

  g.me = vector(4, 7, 0);
  use_door(0);
  doorcheckloop();
  EXPECT_EQ(pool_sounds(), std::vector<std::string>{"dooropen.ogg"});
  EXPECT_FALSE(g.can_move);  // the move takes its time
  EXPECT_EQ(g.me, vector(4, 7, 0));

  ASSERT_TRUE(run_until_free(testsupport::wait_limit));
  EXPECT_EQ(g.me, vector(12, 13, 1));
  EXPECT_FALSE(d.moving);
  EXPECT_EQ(pool_sounds().back(), "doorclose.ogg");
  EXPECT_EQ(take_requests(), std::vector<std::string>{"move_to_a 12 13 1"});

  // The same door can be used again.
  use_door(0);
  EXPECT_TRUE(run_until_free(testsupport::wait_limit));
}

// A move is timed from the use of the door, however long it stood still
// before: a door left alone for minutes does not let the player through at
// once.
TEST_F(doors_signs, AMoveIsTimedFromTheUseOfTheDoor) {
  spawn_door(4, 7, 0, 60'000, 12, 13, 1, "dooropen.ogg", "doorclose.ogg", "dooruse.ogg", "0");
  door& d = *g.doors[0];
  d.movetimer.force(10 * 60'000);  // ten minutes since the door was made
  g.me = vector(4, 7, 0);
  use_door(0);
  doorcheckloop();
  ASSERT_TRUE(d.moving);
  doorcheckloop();
  EXPECT_TRUE(d.moving);
  EXPECT_FALSE(g.can_move);
  EXPECT_EQ(g.me, vector(4, 7, 0));
}

TEST_F(doors_signs, EveryMoveEnds) {
  struct case_t {
    double time;
    double kept;
  };
  const case_t cases[] = {{-5, 0}, {std::nan(""), 0}, {1e12, max_door_time}, {250, 250}};
  for (const auto& c : cases) {
    clear_doors();
    spawn_door(1, 1, 0, c.time, 2, 2, 0, "dooropen.ogg", "doorclose.ogg", "dooruse.ogg", "0");
    EXPECT_EQ(g.doors[0]->time, c.kept);
    EXPECT_FALSE(g.doors[0]->exitdoor);
  }
  // A map change in the middle of a move ends it too.
  spawn_door(1, 1, 0, 100000, 2, 2, 0, "dooropen.ogg", "doorclose.ogg", "dooruse.ogg", "0");
  use_door(g.doors.size() - 1);
  doorcheckloop();
  load_map("platform:0:1:0:1:0:0:wood\n");
  EXPECT_TRUE(g.can_move);
  EXPECT_FALSE(g.dmoving);
}

// Doors that nobody uses cost the frame nothing: on a map of 200,000 doors
// the door step takes a small part of one walk over them (the step walked
// them all every frame, 11 ms a frame at 500,000).
TEST_F(doors_signs, DoorsNobodyUsesCostTheFrameNothing) {
  for (int i = 0; i < 200'000; ++i)
    spawn_door(i, 0, 0, 100, i, 1, 0, "dooropen.ogg", "doorclose.ogg", "dooruse.ogg", "0");
  const double walk = testsupport::door_walk_seconds();
  const double step = testsupport::median_seconds([] { doorcheckloop(); });
  EXPECT_LT(step * 20, walk) << "door step " << step * 1e3 << " ms, one walk " << walk * 1e3 << " ms";

  // A door used among them still moves.
  g.me = vector(150'000, 0, 0);
  use_door(150'000);
  ASSERT_TRUE(run_until_free(testsupport::wait_limit));
  EXPECT_EQ(g.me, vector(150'000, 1, 0));
}

TEST_F(doors_signs, Signs) {
  load_map("sign:2:8:0:Shop: open all day\nsign:30:30:0:far away\nsign:2:9:1:upstairs\n");
  struct at {
    vector where;
    const char* heard;  // "" for nothing
  };
  const at cases[] = {{{2, 8, 0}, "Shop: open all day"},
                      {{2.5, 7.6, 0.4}, "Shop: open all day"},  // 2.5 rounds to 2
                      {{1.5, 8, 0}, "Shop: open all day"},      // 1.5 rounds to 2
                      {{3.5, 8, 0}, ""},                        // 3.5 rounds to 4
                      {{2, 9, 1}, "upstairs"},
                      {{2, 9, 0}, ""}};
  for (const auto& c : cases) {
    speech_.clear();
    g.me = c.where;
    signcheck();
    const auto spoken = speech_.lines();
    if (std::string(c.heard).empty())
      EXPECT_TRUE(spoken.empty()) << c.where.x;
    else
      EXPECT_EQ(spoken, std::vector<std::string>{c.heard}) << c.where.x;
  }

  // The beep: near signs only, and only while the option is on.
  g.me = vector(5, 5, 0);
  g.signbeepsound = 0;
  signloop();
  EXPECT_TRUE(pool_sounds().empty());
  g.signbeepsound = 1;
  std::this_thread::sleep_for(2100ms);  // the beep interval
  signloop();
  const auto beeped = std::chrono::steady_clock::now();
  EXPECT_EQ(pool_sounds(), (std::vector<std::string>{"sign.ogg", "sign.ogg"}));
  signloop();  // not again before the interval (unless a loaded machine let it pass)
  if (std::chrono::steady_clock::now() - beeped < 2s) {
    EXPECT_EQ(pool_sounds().size(), 2u);
  }
}
