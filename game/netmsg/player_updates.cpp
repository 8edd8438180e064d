#include "game/netmsg/player_updates.h"

#include <cmath>
#include <limits>

#include "game/netmsg/netloop.h"
#include "game/world/players.h"

namespace {

// The facing to the nearest whole degree, a half to the even one; not
// brought into 0..359 here.
int whole_degrees(const netmessage& msg, std::size_t i) {
  const double degrees = std::nearbyint(msg.number(i));
  if (degrees < std::numeric_limits<int>::min() || degrees > std::numeric_limits<int>::max()) {
    throw bad_message("field " + std::to_string(i) + " is out of range");
  }
  return static_cast<int>(degrees);
}

}  // namespace

void player_update(const netmessage& msg) {
  const std::string& keyword = msg.fields[0];
  const bool first = keyword == "update_player";
  if (!first && keyword != "update_player2") return;
  const double x = msg.number(1);
  const double y = msg.number(2);
  const double z = msg.number(3);
  const std::string& name = msg.field(4);
  const std::string& map = msg.field(5);
  const int facing = whole_degrees(msg, 6);
  if (first) {
    update_player_coordinates(map, x, y, z, name, facing);
  } else {
    update_player_coordinates2(map, x, y, z, name, facing);
  }
}
