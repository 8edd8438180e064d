// Directions, turns, steps and distances.

#include <gtest/gtest.h>

#include <limits>

#include "engine/world/rotation.h"

// Angles snap to the nearest multiple of 45, and the result stays within 0 to 315. The switch
// falls at 22.5 degrees past a direction, so 22 gives 0 and 23 gives 45, while 338 wraps round to
// 0.
TEST(Rotation, Getdir) {
  // The smallest int has no positive counterpart, so negating it would overflow. It leaves -128
  // after whole turns, which is 232 and snaps to 225.
  const std::pair<int, int> cases[] = {
      {0, 0},     {22, 0},     {23, 45},   {44, 45},    {90, 90},   {337, 315}, {338, 0},
      {359, 0},   {360, 0},    {450, 90},  {-90, 270},  {-45, 315}, {-1, 0},    {720, 0},
      {-721, 0},  {1000000, 270},  {std::numeric_limits<int>::min(), 225}};
  for (auto [in, out] : cases) EXPECT_EQ(getdir(in), out) << in;
}

TEST(Rotation, Turns) {
  struct turn {
    int from, angle, left, right;
  };
  // A left turn subtracts and a right turn adds, wrapping at north: 0 - 45 gives 315, and 315 + 45
  // gives 0.
  const turn cases[] = {{0, 45, 315, 45},    {315, 45, 270, 0},   {90, 90, 0, 180},
                        {180, 180, 0, 0},    {270, 180, 90, 90},  {0, 90, 270, 90}};
  for (const auto& c : cases) {
    EXPECT_EQ(turnleft(c.from, c.angle), c.left) << c.from << " " << c.angle;
    EXPECT_EQ(turnright(c.from, c.angle), c.right) << c.from << " " << c.angle;
  }
  EXPECT_EQ(turnright(90), 135);  // the default step
  EXPECT_EQ(turnleft(0), 315);
}

// Angles between or beyond the eight directions take the name of the nearest one: 100 is east, and
// so is 450, a full turn past 90.
TEST(Rotation, DirectionNames) {
  const std::pair<int, const char*> cases[] = {
      {0, "north"},      {45, "northeast"}, {90, "east"},  {135, "southeast"},
      {180, "south"},    {225, "southwest"}, {270, "west"}, {315, "northwest"},
      {360, "north"},    {-90, "west"},     {100, "east"}, {450, "east"}};
  for (auto [deg, name] : cases) EXPECT_EQ(dir_to_string(deg), name) << deg;
}

TEST(Rotation, MoveOneTile) {
  struct step {
    int facing;
    double x, y;
  };
  // A diagonal step changes both x and y by a whole tile. Facings snap first, so 10 steps north
  // but 30 steps northeast.
  const step cases[] = {{north, 5, 6},     {east, 6, 5},      {south, 5, 4},  {west, 4, 5},
                        {northeast, 6, 6}, {southwest, 4, 4}, {360, 5, 6},    {-90, 4, 5},
                        {10, 5, 6},        {30, 6, 6}};
  for (const auto& c : cases) {
    const vector v = move(5, 5, 2, c.facing, 0);
    EXPECT_EQ(v, vector(c.x, c.y, 2)) << c.facing;
  }
  // The last argument is added to z, and a fractional x is kept.
  EXPECT_EQ(move(0.5, 0, 1, north, 1), vector(0.5, 1, 2));
}

TEST(Rotation, DistancesAndRelativeDirections) {
  EXPECT_DOUBLE_EQ(get_3d_distance(0, 0, 0, 3, 4, 0), 5);
  EXPECT_DOUBLE_EQ(get_3d_distance(1, 2, 3, 1, 2, 3), 0);
  EXPECT_DOUBLE_EQ(get_3d_distance(0, 0, 0, 2, 3, 6), 7);
  struct rel {
    double px, py, facing;
    int angle;
    const char* words;
  };
  // From (0, 0): the point's place for a player facing `facing`.
  const rel cases[] = {{0, 10, 0, 0, "straight ahead"},     {10, 0, 0, 90, "to the right"},
                       {0, -10, 0, 180, "behind"},          {-10, 0, 0, 270, "to the left"},
                       {10, 0, 90, 0, "straight ahead"},    {10, 10, 0, 45, "ahead and to the right"},
                       {0, 10, 270, 90, "to the right"},    {-10, -10, 0, 225, "behind and to the left"}};
  for (const auto& c : cases) {
    const int a = calculate_x_y_angle(0, 0, c.px, c.py, c.facing);
    EXPECT_EQ(a, c.angle) << c.px << "," << c.py << " facing " << c.facing;
    EXPECT_EQ(calculate_x_y_string(a), c.words);
  }
}

// Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4.
TEST(Rotation, RoundsHalfToEven) {
  const std::pair<double, double> cases[] = {{2.5, 2},  {3.5, 4},   {-2.5, -2}, {-3.5, -4},
                                             {0.5, 0},  {1.5, 2},   {2.4, 2},   {2.6, 3},
                                             {-0.4, 0}, {7.0, 7}};
  for (auto [in, out] : cases) EXPECT_EQ(round_coordinate(in), out) << in;
}
