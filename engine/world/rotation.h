#pragma once

// Directions, turns and distances on the map. A facing is a whole number of
// degrees: 0 is north (y grows), 90 east (x grows), growing as the player
// turns right. The sound layer's calculate_theta turns a facing into the
// listener orientation; it is the one definition, re-exported here.

#include <string>

#include "engine/sound/theta.h"
#include "engine/world/vector.h"

// The eight compass facings. north, east, south and west are the values
// that move() takes for the four straight steps.
inline constexpr int north = 0;
inline constexpr int northeast = 45;
inline constexpr int east = 90;
inline constexpr int southeast = 135;
inline constexpr int south = 180;
inline constexpr int southwest = 225;
inline constexpr int west = 270;
inline constexpr int northwest = 315;

// The step of turnleft/turnright when no angle is given.
inline constexpr int default_turn_step = 45;

// Any whole number of degrees (450, -90, 360 ...) brought into 0..359 and
// snapped to the nearest multiple of 45 (a half step, 22.5, cannot occur
// for whole numbers; 22 goes down, 23 up).
int getdir(int facing);

// `direction` turned left (counter-clockwise) or right by `angle` degrees,
// the result in 0..359.
int turnleft(int direction, int angle = default_turn_step);
int turnright(int direction, int angle = default_turn_step);

// "north", "northeast", "east", "southeast", "south", "southwest", "west" or
// "northwest": the name of the eight-way direction nearest `direction`.
std::string dir_to_string(int direction);

// The position one tile from (x, y, z) toward `degrees` (snapped to the
// eight directions: a diagonal step changes x and y by one each); `rise`
// is added to z (the walk passes 0).
vector move(double x, double y, double z, int degrees, double rise = 0);

double get_3d_distance(double x1, double y1, double z1, double x2, double y2, double z2);

// Where (x2, y2) lies as seen from (x1, y1) by a player facing `facing`:
// degrees clockwise from straight ahead, 0..359 (0 when the points are
// the same).
int calculate_x_y_angle(double x1, double y1, double x2, double y2, double facing);

// That relative angle in words: "straight ahead", "ahead and to the
// right", "to the right", "behind and to the right", "behind", "behind and
// to the left", "to the left", "ahead and to the left".
std::string calculate_x_y_string(int relative_angle);

// Rounds a coordinate to the nearest whole number, a half to the even one
// (2.5 gives 2, -2.5 gives -2): the rounding used wherever the game rounds a
// position.
double round_coordinate(double value);
