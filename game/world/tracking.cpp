/*
 * Leads the player to the point in g.trackx, g.tracky and g.trackz by sound, and puts positions
 * into speech. The beeps depend on g.tracked and two timers, which each call of tracking_beeps
 * checks anew. Arrival sets the point to -1, the value tell_where takes as no point.
 */
#include "game/world/tracking.h"

#include <cmath>
#include <string>

#include "engine/sound/theta.h"
#include "engine/speech/speech.h"
#include "engine/world/rotation.h"
#include "globals/globals.h"

namespace {

constexpr const char* tracking_sound = "misc53.ogg";
constexpr const char* nothing_tracked = "you are not tracking anything";

// A coordinate of the player is in line with the point's when, rounded
// half to even, it equals it.
bool in_line(double mine, int point) { return round_coordinate(mine) == point; }

void sound_from_point(double pitch) {
  g.p.play_extended_3d(tracking_sound, g.me.x, g.me.y, g.me.z, g.trackx, g.tracky, g.trackz,
                       calculate_theta(g.facing), 0, 0, 0, 0, 0, 0, false, 0.0, 0.0, 0.0, pitch,
                       false);
}

std::string whole_text(double value) {
  // The cast drops the fraction, so 12.0 is spoken as 12 and not as 12.000000.
  return std::to_string(static_cast<long long>(value));
}

}  // namespace

void tracking_beeps() {
  if (g.tracked && in_line(g.me.x, g.trackx) && in_line(g.me.y, g.tracky) &&
      in_line(g.me.z, g.trackz)) {
    g.tracktimer.restart();
    g.tracked = false;
    // Must play before the coordinates become -1, since it is placed from them. With g.tracked
    // already false, neither check below can sound in this call.
    sound_from_point(30.0);
    g.trackx = -1;
    g.tracky = -1;
    g.trackz = -1;
  }
  // This timer runs on while the player is off the line, so stepping onto it after 90 ms or more
  // ticks at once.
  if (g.track2timer.elapsed() >= 90 && g.tracked && in_line(g.me.x, g.trackx)) {
    g.track2timer.restart();
    g.p.play_stationary_extended(tracking_sound, false, 0, 0, 0, 130, false, false);
  }
  if (g.tracktimer.elapsed() >= 250 && g.tracked) {
    g.tracktimer.restart();
    sound_from_point(100.0);
  }
}

void tell_where(double x, double y, double z, bool saycoords) {
  x = round_coordinate(x);
  y = round_coordinate(y);
  z = round_coordinate(z);
  // Tested after rounding, so an x of -0.7 counts as no point too; a z of -1 is still reported.
  if (x == -1 || y == -1) {
    speak(nothing_tracked);
    return;
  }
  const std::string direction =
      calculate_x_y_string(calculate_x_y_angle(g.me.x, g.me.y, x, y, g.facing));
  // Cut, not rounded: 4.9 tiles is spoken as 4.
  const double distance = std::trunc(get_3d_distance(g.me.x, g.me.y, g.me.z, x, y, z));
  if (!saycoords) return;
  const char* height = z > g.me.z ? "above, " : z < g.me.z ? "below, " : "";
  speak(std::string(height) + " " + direction + " (" + whole_text(distance) + " tiles away) at " +
        whole_text(x) + ", " + whole_text(y) + ", " + whole_text(z));
}

double calculate_distance(double user_x, double user_y, double user_z, double zone_minx,
                          double zone_miny, double zone_minz) {
  const double dx = zone_minx - user_x;
  const double dy = zone_miny - user_y;
  const double dz = zone_minz - user_z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void autotracktoggle() {
  if (g.autotrack == 0) {
    g.autotrack = 1;
    speak("auto tracking enabled");
  } else if (g.autotrack == 1) {
    g.autotrack = 0;
    speak("auto tracking disabled");
  }
}
