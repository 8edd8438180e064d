// Tracking a point: beeps, arrival, the where-is report, zone distances
// and the auto-tracking switch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/world/rotation.h"
#include "game/world/tracking.h"
#include "globals/globals.h"
#include "tests/housekeeping/housekeeping_fixture.h"

namespace {

void track(int x, int y, int z) {
  g.tracked = true;
  g.trackx = x;
  g.tracky = y;
  g.trackz = z;
}

}  // namespace

// The beacon every 250 ms and the x tick every 90 ms, each counted from the
// call that played it; both due in one call play tick first.
TEST_F(housekeeping_test, BeaconAndTickCadence) {
  g.me = vector(2.5, 0, 0);  // x 2.5 rounds to 2: in line with the point on x
  g.facing = 90;
  track(2, 9, 1);
  g.tracktimer.restart();
  g.track2timer.restart();
  new_sounds();

  std::vector<std::pair<int, std::vector<std::string>>> heard;
  const int step_ms = 10;
  for (int t = step_ms; t <= 520; t += step_ms) {
    clock_.advance(step_ms);
    tracking_beeps();
    std::vector<std::string> now;
    for (const auto& s : new_sounds())
      now.push_back(s.name + "@" + std::to_string(static_cast<int>(s.pitch)));
    if (!now.empty()) heard.push_back({t, now});
  }
  const std::vector<std::pair<int, std::vector<std::string>>> expected = {
      {90, {"misc53.ogg@130"}},
      {180, {"misc53.ogg@130"}},
      {250, {"misc53.ogg@100"}},
      {270, {"misc53.ogg@130"}},
      {360, {"misc53.ogg@130"}},
      {450, {"misc53.ogg@130"}},
      {500, {"misc53.ogg@100"}},
  };
  EXPECT_EQ(heard, expected);

  // Out of line on x (3.5 rounds to 4): the beacon only.
  g.me.x = 3.5;
  clock_.advance(400);
  tracking_beeps();
  const auto late = new_sounds();
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].pitch, 100);
  EXPECT_TRUE(late[0].placed_3d);
  EXPECT_EQ(std::vector<double>({late[0].x, late[0].y, late[0].z}), std::vector<double>({2, 9, 1}));
}

// Reaching the point plays the arrival sound alone, from the point, and
// ends the tracking; nothing plays afterwards, even standing on the old
// point with tracking switched on again less than 250 ms later.
TEST_F(housekeeping_test, ArrivalEndsTracking) {
  g.me = vector(4.4, 7.5, 1.0);  // rounds to 4, 8, 1
  track(4, 8, 1);
  clock_.advance(1000);
  new_sounds();
  tracking_beeps();
  const auto heard = new_sounds();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].name, "misc53.ogg");
  EXPECT_EQ(heard[0].pitch, 30);
  EXPECT_EQ(std::vector<double>({heard[0].x, heard[0].y, heard[0].z}), std::vector<double>({4, 8, 1}));
  EXPECT_FALSE(g.tracked);
  EXPECT_EQ(std::vector<int>({g.trackx, g.tracky, g.trackz}), std::vector<int>({-1, -1, -1}));

  clock_.advance(1000);
  tracking_beeps();
  EXPECT_TRUE(new_sounds().empty());

  // Tracking off with the point still set: silence even on the point.
  g.trackx = 4, g.tracky = 8, g.trackz = 1;
  tracking_beeps();
  EXPECT_TRUE(new_sounds().empty());
  EXPECT_EQ(g.trackx, 4);
}

TEST_F(housekeeping_test, WhereIsReport) {
  g.me = vector(10, 10, 0.5);
  g.facing = 0;
  struct row {
    double x, y, z;
    std::string spoken;
  };
  // (13, 14) lies 37 degrees right of north: ahead and to the right; the
  // distance in whole tiles, cut (5.2 and 5.02 both give 5).
  const std::vector<row> rows = {
      {13, 14, 2, "above,  ahead and to the right (5 tiles away) at 13, 14, 2"},
      {13.4, 13.5, 0, "below,  ahead and to the right (5 tiles away) at 13, 14, 0"},
      {-1, 5, 3, "you are not tracking anything"},
      {5, -1.4, 3, "you are not tracking anything"},
  };
  for (const row& r : rows) {
    speech_.clear();
    tell_where(r.x, r.y, r.z);
    EXPECT_EQ(speech_.lines(), std::vector<std::string>{r.spoken}) << r.x << "," << r.y;
  }
  // Facing east, the same point is ahead and to the left.
  g.facing = 90;
  speech_.clear();
  tell_where(13, 14, 2);
  EXPECT_EQ(speech_.lines(),
            std::vector<std::string>{"above,  ahead and to the left (5 tiles away) at 13, 14, 2"});
  // At the player's own height the text starts with the single blank;
  // (-2, 13) from the origin is 9 degrees left of north: straight ahead,
  // 13.15 tiles away.
  g.me = vector(0, 0, 2);
  g.facing = 0;
  speech_.clear();
  tell_where(-1.5, 12.9, 2);
  EXPECT_EQ(speech_.lines(), std::vector<std::string>{" straight ahead (13 tiles away) at -2, 13, 2"});
  speech_.clear();
  tell_where(3, 3, 3, false);
  EXPECT_TRUE(speech_.lines().empty());
}

TEST(ZoneDistance, StraightLineToTheMinimumCorner) {
  struct row {
    double ux, uy, uz, zx, zy, zz, distance;
  };
  const std::vector<row> rows = {
      {1, 2, 3, 1, 2, 3, 0.0},       {0, 0, 0, 0, 0, 7, 7.0},  {0, 0, 0, 3, 4, 0, 5.0},
      {0, 0, 0, -3, -4, 0, 5.0},     {1, 1, 1, 3, 4, 7, 7.0},  {-2, -1, 0, 1, 3, 0, 5.0},
      {0.5, 0, 0, 2, 2, 0, 2.5},     {0, 0, 0, 1, 1, 0, std::sqrt(2.0)},
      {5, 5, 0, 0, 0, 0, std::sqrt(50.0)},
  };
  for (const row& r : rows)
    EXPECT_EQ(calculate_distance(r.ux, r.uy, r.uz, r.zx, r.zy, r.zz), r.distance);
}

TEST_F(housekeeping_test, AutoTrackingToggle) {
  g.autotrack = 0;
  autotracktoggle();
  EXPECT_EQ(g.autotrack, 1);
  autotracktoggle();
  EXPECT_EQ(g.autotrack, 0);
  g.autotrack = 2;
  autotracktoggle();
  EXPECT_EQ(g.autotrack, 2);
  EXPECT_EQ(speech_.lines(),
            (std::vector<std::string>{"auto tracking enabled", "auto tracking disabled"}));
}
