/*
 * Answers questions about directions, distances and the inventory. Angles are whole degrees with 0
 * as north and 90 as east, so x grows eastwards and y northwards.
 */
#include "game/controls/world_queries.h"

#include <cmath>
#include <map>

#include "engine/timer/timer.h"
#include "engine/world/player.h"
#include "globals/globals.h"

int getdir(int facing) {
  // The remainder of a negative number is negative in C++, hence the second step: -90 becomes 270.
  int f = ((facing % 360) + 360) % 360;
  // Rounds to the nearest of eight directions: 30 gives 52 / 45 = 1, so 45. The last remainder
  // brings 350 from 360 back to 0.
  return ((f + 22) / 45 * 45) % 360;
}
int turnleft(int direction, int angle) { return ((direction - angle) % 360 + 360) % 360; }
int turnright(int direction, int angle) { return (direction + angle) % 360; }
std::string dir_to_string(int direction) {
  static const char* names[] = {"north", "northeast", "east", "southeast", "south", "southwest", "west", "northwest"};
  return names[getdir(direction) / 45];
}
vector move(double x, double y, double z, int degrees, int) {
  const double r = degrees * M_PI / 180.0;
  // Rounding makes a diagonal a full step on both axes: at 45 degrees 0.707 becomes 1.
  return vector{x + std::round(std::sin(r)), y + std::round(std::cos(r)), z};
}
double get_3d_distance(double x1, double y1, double z1, double x2, double y2, double z2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) + (z1 - z2) * (z1 - z2));
}
std::string get_tile_at(double, double, double) { return ""; }
std::string get_staircase_at(double, double, double) { return ""; }
void move_player(int) {}
void playstep() {}
int get_item_count(const std::string& name) {
  // Uses find because operator[] would add an entry for a missing name.
  const auto it = g.inv.find(name);
  return it == g.inv.end() ? 0 : it->second;
}
std::string translate(const std::string& text) { return text; }
void msoundloop() {}
void signloop() {}
void doorcheckloop() {}
void announce_zone() {}
timer& autotrack_timer_of(player& other) {
  static std::map<player*, timer> timers;
  return timers[&other];
}
