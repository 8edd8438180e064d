#include "game/world/positions.h"

#include "engine/sound/theta.h"
#include "engine/speech/speech.h"
#include "engine/world/player.h"
#include "game/request_text.h"
#include "game/world/jump_and_fall.h"
#include "game/world/map_access.h"
#include "game/world/voice_sources.h"
#include "globals/globals.h"

void positions() {
  if (g.me.x == g.old_x && g.me.y == g.old_y && g.me.z == g.old_z && g.facing == g.old_facing)
    return;
  position_voiced_players();
  g.distpool.update_listener_3d(g.me.x, g.me.y, g.me.z, calculate_theta(g.facing));
  g.p.update_listener_3d(g.me.x, g.me.y, g.me.z, calculate_theta(g.facing));
  g.old_x = g.me.x;
  g.old_y = g.me.y;
  g.old_z = g.me.z;
  g.old_facing = g.facing;
  checkloc();
  if (g.mapready) fallcheck();
}

void checkloc() {
  const std::string zone = get_zone_at(g.me.x, g.me.y, g.me.z);
  if (!zone.empty()) {
    if (zone == g.currentloc) return;
    // On this map a spectator follows the watched player silently.
    if (g.mapname == "massacre_in_the_city" && !g.watching.empty()) return;
    g.currentloc = zone;
    if (g.watching.empty()) speak(g.currentloc);
    send_request("update_zone " + g.currentloc);
    return;
  }
  if (!g.currentloc.empty()) {
    // With no map in place (between the login's position and the map's
    // arrival) there is no zone to have left: the arriving map's zone is
    // what the player hears first.
    if (g.mapzones.size() == 0 && g.map.size() == 0) {
      g.currentloc.clear();
      return;
    }
    speak("unknown area");
    g.currentloc.clear();
  }
}
