#pragma once

// Tracking a point of the map: the beeps that lead the player to it, the
// spoken report of where it lies, the distance that orders the zone menu,
// and the switch for beeps from nearby players.

// One housekeeping step of the frame: while tracking is on, a beacon from
// the tracked point every 250 ms, a higher tick every 90 ms while the
// player is in line with it on x, and on arrival a low sound that ends the
// tracking.
void tracking_beeps();

// Speaks where (x, y, z) lies from the player: "above, " or "below, ",
// the direction, the whole tiles away and the point. An x or y of -1 (after
// rounding) is no point: "you are not tracking anything". With saycoords
// false nothing is spoken.
void tell_where(double x, double y, double z, bool saycoords = true);

// The straight distance in tiles from the player's position to a zone's
// minimum corner.
double calculate_distance(double user_x, double user_y, double user_z, double zone_minx,
                          double zone_miny, double zone_minz);

// Switches the beeps of nearby players on (g.autotrack 1) or off (0) and
// says so; any other value is left alone.
void autotracktoggle();
