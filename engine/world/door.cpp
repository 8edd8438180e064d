/*
 * Times a door's move, reporting its start and its finish once each.
 */
#include "engine/world/door.h"

door_step advance_door(door& d) {
  if (!d.moving) {
    // A move cut short leaves no stale start behind.
    d.started = false;
    return door_step::idle;
  }
  if (!d.started) {
    d.started = true;
    d.movetimer.restart();
    return door_step::started;
  }
  if (d.movetimer.elapsed() < d.time) return door_step::idle;
  d.moving = false;
  d.started = false;
  return door_step::finished;
}
