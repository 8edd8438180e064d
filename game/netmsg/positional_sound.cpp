#include "game/netmsg/positional_sound.h"

#include <cmath>
#include <string_view>

#include "engine/sound/theta.h"
#include "game/netmsg/netloop.h"
#include "game/netmsg/sound_number.h"
#include "globals/globals.h"

namespace {

// Sounds that must carry across the map (blasts, falls, far voices) are
// started as distant sounds; every other name plays at the normal range.
bool carries_far(std::string_view name) {
  static constexpr std::string_view markers[] = {"walldestroy", "explode", "zombie", "fall",
                                                 "voice17",     "itembeep2", "whiz"};
  for (std::string_view marker : markers) {
    if (name.find(marker) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

void positional_sound(const netmessage& msg) {
  // A sound for another map or of the wrong shape is not ours to play.
  if (msg.size() < 6) return;
  if (!is_sound_number(msg.fields[1]) || !is_sound_number(msg.fields[2]) ||
      !is_sound_number(msg.fields[3])) {
    return;
  }
  if (msg.size() != 6 || msg.fields[4] != g.mapname) return;

  // Every field converted before anything plays ("1-2" passes the test
  // above but is no number; a pitch of "7.5" is no whole number).
  const double x = std::nearbyint(msg.coordinate(1));
  const double y = std::nearbyint(msg.coordinate(2));
  const double z = std::nearbyint(msg.coordinate(3));
  const long long pitch = msg.whole(5);

  const std::string& name = msg.fields[0];
  const double theta = calculate_theta(g.facing);
  const pool_item item =
      carries_far(name)
          ? g.p.play_3d(name + ".ogg", g.me.x, g.me.y, g.me.z, x, y, z, theta, false, false, true)
          : g.p.play_3d(name + ".ogg", g.me.x, g.me.y, g.me.z, x, y, z, theta, false);
  if (pitch != 100) {
    item->start_pitch = static_cast<float>(pitch);
    item->handle->pitch = static_cast<float>(pitch);
  }
}
