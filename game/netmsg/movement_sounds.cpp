/*
 * Plays the sounds of movements the server reports and handles the player's own death. Each
 * movement handler reads the message whole, asks whether it should be heard here, then picks a
 * file and plays it in 3D relative to the player's position and facing.
 */
#include "game/netmsg/movement_sounds.h"

#include <random>
#include <string>

#include "engine/sound/theta.h"
#include "engine/speech/speech.h"
#include "game/netmsg/netloop.h"
#include "game/netmsg/world_calls.h"
#include "game/world/map_access.h"
#include "globals/globals.h"

namespace {

// Holds references into the message's fields, so it must not outlive the message it was read from.
struct movement {
  const std::string& name;
  double x, y, z;
  const std::string& map;
};

// Every field is converted first, also where the sound will not play.
movement read_movement(const netmessage& msg) {
  const std::string& name = msg.field(1);
  const double x = msg.coordinate(2);
  const double y = msg.coordinate(3);
  const double z = msg.coordinate(4);
  return {name, x, y, z, msg.field(5)};
}

// Nothing is heard in the lobby or from another map; `own_too` lets the player's own name through.
bool heard(const movement& m, bool own_too) {
  return g.mapname != "lobby" && (own_too || m.name != g.name) && m.map == g.mapname;
}

void play_at(const movement& m, const std::string& sound) {
  g.p.play_3d(sound, g.me.x, g.me.y, g.me.z, m.x, m.y, m.z, calculate_theta(g.facing), false);
}

// The surface under the movement, landing or falling; the choice looks at
// the own parachute only.
std::string surface_sound(const movement& m, bool land_only) {
  // On a tile named "wood", a fall gives "woodfall.ogg", or "woodland.ogg" while g.parachute is
  // set.
  const char* ending = land_only || g.parachute ? "land.ogg" : "fall.ogg";
  return get_tile_at(m.x, m.y, m.z) + ending;
}

int jump_variant() {
  // Seeded once and kept between calls; both bounds count, giving jump1.ogg to jump4.ogg.
  static std::minstd_rand draw{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, 4)(draw);
}

}  // namespace

void jump_heard(const netmessage& msg) {
  const movement m = read_movement(msg);
  if (heard(m, false)) play_at(m, "jump" + std::to_string(jump_variant()) + ".ogg");
}

void hardland_heard(const netmessage& msg) {
  const movement m = read_movement(msg);
  if (heard(m, true)) play_at(m, surface_sound(m, false));
}

void land_heard(const netmessage& msg) {
  const movement m = read_movement(msg);
  if (heard(m, false)) play_at(m, surface_sound(m, true));
}

void fall_heard(const netmessage& msg) {
  const movement m = read_movement(msg);
  if (heard(m, false)) play_at(m, surface_sound(m, false));
}

void die_message(const netmessage&) {
  speak("You are dead.");
  // Restarted before run_death, so whatever that runs meets the fresh timer.
  g.loldietimer.restart();
  run_death();
}
