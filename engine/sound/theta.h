#pragma once

// Listener orientation for the sound pools. The world is x to the east,
// y to the north and z up; a facing is in degrees, 0 north, growing as the
// player turns right (90 east). theta is that facing in radians.

#include <numbers>

inline double calculate_theta(double degrees) { return degrees * std::numbers::pi / 180.0; }
