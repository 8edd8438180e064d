#include "game/world/door_use.h"


#include "engine/sound/theta.h"
#include "engine/world/door.h"
#include "game/request_text.h"
#include "engine/world/rotation.h"
#include "globals/globals.h"

void doorcheck() {
  const double x = round_coordinate(g.me.x);
  const double y = round_coordinate(g.me.y);
  const double z = round_coordinate(g.me.z);
  const std::size_t count = g.doors.size();
  for (std::size_t i = 0; i < count; ++i) {
    door& d = *g.doors[i];
    if (d.dx != x || d.dy != y || d.dz != z || g.dmoving) continue;
    g.can_move = false;
    // A door of the map has its open sound for its use sound too, and the
    // start of the move plays that: heard once, not twice at once.
    if (d.ds3 != d.opensound)
      g.p.play_extended_3d(d.ds3, g.me.x, g.me.y, g.me.z, g.me.x, g.me.y, g.me.z,
                           calculate_theta(g.facing), 0, 0, 0, 0, 0, 0, false, 0.0, 0.0, 0.0, 100.0,
                           false);
    send_request("playonmap " + d.ds3);
    if (d.exitdoor) send_request("exithouse");
    d.moving = true;
    g.dmoving = true;
    return;
  }
}
