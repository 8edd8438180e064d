#include "game/netmsg/map_data.h"

#include "game/netmsg/map_loading.h"
#include "game/netmsg/netloop.h"
#include "game/netmsg/world_calls.h"
#include "game/request_text.h"
#include "globals/globals.h"

// The map's name does not travel with it ("mapname" sets it); only the text
// after the keyword is the map, blanks and line breaks included. It is read
// off the frame; the fall and zone checks follow once it is in place.
void mapdata(const netmessage& msg) { begin_map_load(msg.rest()); }

// The floor tests look at mr, which the frame copies from me only later:
// a move the server makes (a respawn out of a hole, say) takes mr along,
// or the fall check would test the floor where the player was and report
// a fall that never happened.
void forced_move(const netmessage& msg) {
  const double x = msg.coordinate(1);
  const double y = msg.coordinate(2);
  const double z = msg.coordinate(3);
  g.me.x = x;
  g.me.y = y;
  g.me.z = z;
  g.mr.x = x;
  g.mr.y = y;
  run_positions();
}

void play_s(const netmessage& msg) {
  const std::string& name = msg.fields[1];
  if (name.find("welcome") != std::string::npos) {
    g.mapready = true;
    run_fallcheck();
    run_checkloc();
  }
  g.p.play_stationary(name, false, false);
}

// A sound the pack does not hold plays nothing; the pool reports it.
void play_s2(const netmessage& msg) {
  const pool_item item = g.p.play_stationary(msg.fields[1], false, false);
  item->handle->volume = -25;
}

void zombie_mode(const netmessage&) {
  if (g.mapname.find("zombie") != std::string::npos) return;
  g.zombie = true;
  send_request("draw claw");
  g.walktime += 25;
  g.weapons.push_back("claw");
  g.w = static_cast<int>(g.weapons.size()) - 1;
  g.ww = g.w;
}
