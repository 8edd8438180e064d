/*
 * Reads the current map's signs in two ways: one call speaks the sign on the player's tile, the
 * other, run per frame, beeps those nearby.
 */
#include "game/world/signs.h"

#include "engine/speech/speech.h"
#include "engine/timer/timer.h"
#include "engine/world/rotation.h"
#include "game/world/map_access.h"
#include "game/world/world_sounds.h"
#include "globals/globals.h"

namespace {
// How often signs beep, and how far they are heard.
constexpr std::int64_t beep_interval_ms = 2000;
constexpr double beep_distance = 20;
constexpr const char* beep_sound = "sign.ogg";
}  // namespace

void signcheck() {
  const double x = round_coordinate(g.me.x), y = round_coordinate(g.me.y),
               z = round_coordinate(g.me.z);
  for (const map_sign& s : current_map().signs()) {
    // Exact equality, so a sign is found only if its stored coordinates equal the rounded ones;
    // where several share a spot, the first in the list is read.
    if (s.x == x && s.y == y && s.z == z) {
      speak(s.text);
      return;
    }
  }
}

void signloop() {
  static timer beeptimer;
  if (g.signbeepsound != 1 || beeptimer.elapsed() < beep_interval_ms) return;
  // Restarted even when no sign is in range, so walking up to one may wait out the rest of the
  // interval.
  beeptimer.restart();
  for (const map_sign& s : current_map().signs())
    if (get_3d_distance(g.me.x, g.me.y, g.me.z, s.x, s.y, s.z) <= beep_distance)
      play_world_3d(beep_sound, s.x, s.y, s.z);
}
