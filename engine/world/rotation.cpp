#include "engine/world/rotation.h"

#include <cmath>

namespace {

// Degrees into 0..359, for any whole number.
int normalise(long long degrees) {
  long long d = degrees % 360;
  if (d < 0) d += 360;
  return static_cast<int>(d);
}

// The eight directions in facing order: the step each makes on x and y.
constexpr int step_x[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int step_y[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr const char* names[8] = {"north", "northeast", "east", "southeast",
                                  "south", "southwest", "west", "northwest"};

// Which of the eight directions a facing belongs to (0..7).
int octant(long long degrees) { return getdir(static_cast<int>(degrees % 360)) / 45; }

}  // namespace

int getdir(int facing) {
  // Nearest multiple of 45; whole degrees never fall exactly between two.
  const int d = normalise(facing);
  return normalise(static_cast<long long>((d + 22) / 45) * 45);
}

int turnleft(int direction, int angle) {
  return normalise(static_cast<long long>(direction) - angle);
}

int turnright(int direction, int angle) {
  return normalise(static_cast<long long>(direction) + angle);
}

std::string dir_to_string(int direction) { return names[octant(direction)]; }

vector move(double x, double y, double z, int degrees, double rise) {
  const int o = octant(degrees);
  return {x + step_x[o], y + step_y[o], z + rise};
}

double get_3d_distance(double x1, double y1, double z1, double x2, double y2, double z2) {
  const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int calculate_x_y_angle(double x1, double y1, double x2, double y2, double facing) {
  const double dx = x2 - x1, dy = y2 - y1;
  if (dx == 0 && dy == 0) return 0;
  // Compass bearing of the point (0 north, clockwise), then relative to the
  // facing.
  const double bearing = std::atan2(dx, dy) * 180.0 / 3.14159265358979323846;
  double rel = std::fmod(bearing - facing, 360.0);
  if (rel < 0) rel += 360.0;
  const long long whole = std::llround(rel);
  return normalise(whole);
}

std::string calculate_x_y_string(int relative_angle) {
  static constexpr const char* words[8] = {
      "straight ahead", "ahead and to the right", "to the right", "behind and to the right",
      "behind",         "behind and to the left", "to the left",  "ahead and to the left"};
  return words[octant(relative_angle)];
}

double round_coordinate(double value) { return std::nearbyint(value); }
