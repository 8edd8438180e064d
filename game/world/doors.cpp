#include "game/world/doors.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/world/door.h"
#include "game/request_text.h"
#include "game/world/world_sounds.h"
#include "globals/globals.h"

namespace {

bool exit_mark(const std::string& text) {
  return text == "1" || text == "true" || text == "True" || text == "TRUE";
}

}  // namespace

std::shared_ptr<door> make_door(double x, double y, double z, double time, double tx, double ty,
                                double tz, const std::string& opensound,
                                const std::string& closesound, const std::string& usesound,
                                const std::string& exitdoor) {
  auto d = std::make_shared<door>();
  d->dx = x;
  d->dy = y;
  d->dz = z;
  d->tx = tx;
  d->ty = ty;
  d->tz = tz;
  // A move always ends: no time beyond the cap, none below zero, and a
  // value that is not a number takes no time.
  d->time = std::isfinite(time) ? std::clamp(time, 0.0, max_door_time) : 0;
  d->opensound = opensound;
  d->closesound = closesound;
  d->ds3 = usesound;
  d->exitdoor = exit_mark(exitdoor);
  return d;
}

void spawn_door(double x, double y, double z, double time, double tx, double ty, double tz,
                const std::string& opensound, const std::string& closesound,
                const std::string& usesound, const std::string& exitdoor) {
  g.doors.push_back(
      make_door(x, y, z, time, tx, ty, tz, opensound, closesound, usesound, exitdoor));
}

void replace_doors(std::vector<std::shared_ptr<door>>& doors) {
  // A move under way ends with its door: movement comes back.
  const bool was_moving =
      std::any_of(g.doors.begin(), g.doors.end(), [](const auto& d) { return d && d->moving; });
  g.doors.swap(doors);
  if (was_moving) {
    g.dmoving = false;
    g.can_move = true;
  }
}

void clear_doors() {
  std::vector<std::shared_ptr<door>> none;
  replace_doors(none);
}

void end_door_moves() {
  for (const std::shared_ptr<door>& d : g.doors) {
    if (!d) continue;
    d->moving = false;
    d->started = false;
  }
  g.dmoving = false;
}

void doorcheckloop() {
  // Only a door the player uses moves, and g.dmoving stands from its use
  // to the end of its move: the rest of the time the frame looks at no
  // door, so that a map of many doors costs it nothing.
  if (!g.dmoving) return;
  for (std::size_t i = 0; i < g.doors.size(); ++i) {
    const std::shared_ptr<door> d = g.doors[i];  // a sound may not drop it mid-step
    if (!d) continue;
    switch (advance_door(*d)) {
      case door_step::idle:
        break;
      case door_step::started:
        play_world_3d(d->opensound, d->dx, d->dy, d->dz);
        break;
      case door_step::finished:
        g.me = vector(d->tx, d->ty, d->tz);
        g.n.send_unreliable(0, request_text("move_to_a", d->tx, d->ty, d->tz), 0);
        play_world_3d(d->closesound, d->tx, d->ty, d->tz);
        g.dmoving = false;
        g.can_move = true;
        break;
    }
  }
}
