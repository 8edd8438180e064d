/*
 * Reads a movement message and passes it to one of two world functions, chosen by keyword. All six
 * fields are read and checked before the call, so a bad one throws with nobody moved.
 */
#include "game/netmsg/player_updates.h"

#include "game/netmsg/netloop.h"
#include "game/world/players.h"

void player_update(const netmessage& msg) {
  const std::string& keyword = msg.fields[0];
  const bool first = keyword == "update_player";
  if (!first && keyword != "update_player2") return;
  const double x = msg.coordinate(1);
  const double y = msg.coordinate(2);
  const double z = msg.coordinate(3);
  const std::string& name = msg.field(4);
  const std::string& map = msg.field(5);
  const int facing = msg.facing(6);
  if (first) {
    update_player_coordinates(map, x, y, z, name, facing);
  } else {
    update_player_coordinates2(map, x, y, z, name, facing);
  }
}
