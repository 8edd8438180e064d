#include "game/netmsg/echoes_and_tracking.h"

#include <cmath>
#include <exception>

#include "engine/sound/theta.h"
#include "engine/speech/speech.h"
#include "engine/util/variable_management.h"
#include "globals/globals.h"
#include "net/exchange.h"
#include "net/protocol.h"

void echo(const netmessage& msg) {
  g.n.send_reliable(0, net::without_prefix(msg.message, "echo "), CHANNEL_COMMANDS);
}

void echocommand(const netmessage& msg) {
  g.n.send_reliable(0, net::without_prefix(msg.message, "echocommand "), CHANNEL_CHAT);
}

// The sound starts at the box's lower corner; stretching it over the box
// is best effort, and a box that cannot be read leaves it a point.
void playrange(const netmessage& msg) {
  const std::string& file = msg.field(1);
  const double x = msg.coordinate(2), y = msg.coordinate(4), z = msg.coordinate(6);
  auto item = g.p.play_3d(file, g.me.x, g.me.y, g.me.z, x, y, z, calculate_theta(g.facing), false);
  try {
    g.p.update_sound_range_3d(item, 0, msg.coordinate(3) - x, 0, msg.coordinate(5) - y, 0,
                              msg.coordinate(7) - z, calculate_theta(g.facing));
  } catch (const std::exception&) {
  }
}

namespace {

// Halfway goes to the even neighbour (2.5 gives 2); a value beyond the map
// is refused.
int rounded_coordinate(const std::string& text) {
  return static_cast<int>(map_coordinate(std::nearbyint(string_to_number(text))));
}

}  // namespace

// The point is read whole before anything is said or set: a point that
// does not read changes nothing.
void trackobj(const netmessage& msg) {
  const std::string& what = msg.field(1);
  if (what == "back") return;
  if (what == "stop") {
    speak("Stopped tracking");
    g.trackx = -1;
    g.tracky = -1;
    g.tracked = false;
    return;
  }
  const auto parts = string_split(msg.message, " ", true);
  if (parts.size() < 2) throw bad_message("no point");
  const auto coords = string_split(parts[1], ",", true);
  if (coords.size() < 3) throw bad_message("the point has fewer than three parts");
  const int x = rounded_coordinate(coords[0]);
  const int y = rounded_coordinate(coords[1]);
  const int z = rounded_coordinate(coords[2]);
  speak("Tracking");
  g.trackx = x;
  g.tracky = y;
  g.trackz = z;
  g.tracked = true;
}
