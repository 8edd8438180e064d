#include "game/world/sources.h"

#include "engine/timer/timer.h"
#include "engine/world/ambience.h"
#include "engine/world/rotation.h"
#include "game/world/map_access.h"
#include "globals/globals.h"

namespace {
ambience_sources& sources() {
  static ambience_sources s;
  return s;
}
// The sources are looked at again after a move, or at this interval.
constexpr std::int64_t check_interval_ms = 250;

// Starts the sources the player now hears, stops the others.
void look_at_sources() {
  static timer checktimer;
  static vector last_position{1e300, 1e300, 1e300};
  if (g.me == last_position && checktimer.elapsed() < check_interval_ms) return;
  checktimer.restart();
  last_position = g.me;
  const double x = g.me.x, y = g.me.y, z = g.me.z;
  sources().update(g.p, x, y, z, calculate_theta(g.facing),
                   get_ignore_ambience_at(round_coordinate(x), round_coordinate(y),
                                          round_coordinate(z)));
}

}  // namespace

void sourcecheckloop() {
  look_at_sources();
  // Every frame: the loops waiting for a source come in a few at a time.
  g.p.keep_loops_within_budget();
}

void replace_sources(ambience_sources& fresh) { sources().replace_with(fresh, g.p); }

void destroy_all_sources() { sources().destroy_all(g.p); }
void pause_all_sources() { sources().pause_all(g.p); }
void resume_all_sources() { sources().resume_all(g.p); }
