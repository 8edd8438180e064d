/*
 * Checks that elapsed() counts milliseconds from the latest construction, restart() or force(),
 * with a clock moved by hand for exact figures and the real clock for a rough one.
 */
#include "engine/timer/timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "tests/input/manual_clock.h"
#include "tests/support/wait_limit.h"

TEST(timer, counts_from_construction_restart_and_force) {
  manual_clock clock;
  timer t;
  clock.advance(250);
  EXPECT_EQ(t.elapsed(), 250);
  t.restart();
  EXPECT_EQ(t.elapsed(), 0);
  clock.advance(40);
  EXPECT_EQ(t.elapsed(), 40);
  t.force(180);
  EXPECT_EQ(t.elapsed(), 180);
  clock.advance(5);
  EXPECT_EQ(t.elapsed(), 185);
  // A copy keeps counting from the same start.
  timer copy = t;
  clock.advance(15);
  EXPECT_EQ(copy.elapsed(), 200);
}

TEST(timer, force_with_an_absurd_value_does_not_wrap_around) {
  timer t;
  t.force(INT64_MAX);
  // Only the sign is checked, so a result held at the limit passes too.
  EXPECT_GT(t.elapsed(), 0);
  t.force(INT64_MIN);
  EXPECT_LT(t.elapsed(), 0);
}

TEST(timer, follows_the_real_clock_by_default) {
  timer t;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_GE(t.elapsed(), 30);
  // Loose, since a sleep can overrun.
  EXPECT_LT(t.elapsed(), testsupport::scaled(std::chrono::milliseconds(5000)).count());
}
