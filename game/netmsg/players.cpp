#include "game/netmsg/players.h"

#include <string>

#include "engine/sound/theta.h"
#include "engine/util/buffer.h"
#include "engine/world/player.h"
#include "game/netmsg/netloop.h"
#include "game/netmsg/player_voice.h"
#include "game/world/doors.h"
#include "game/world/players.h"
#include "game/request_text.h"
#include "globals/globals.h"
#include "globals/unwind.h"

namespace {

constexpr const char* notices_buffer = "online and offline notifications";

// Arrivals and departures are heard in 3-D from someone close by on the
// same map (within 20 tiles on every axis), otherwise as a plain cue.
void notice(const char* sound, const std::string& text, const vector& at, const std::string& name,
            const std::string& map) {
  if (g.onlinemsg != 1) return;
  const auto near = [](double listener, double other) {
    return listener > other - 20 && listener < other + 20;
  };
  pool_item item;
  if (near(g.me.x, at.x) && near(g.me.y, at.y) && near(g.me.z, at.z) && name != g.name &&
      map == g.mapname) {
    item = g.p.play_3d(sound, g.me.x, g.me.y, g.me.z, at.x, at.y, at.z, calculate_theta(g.facing),
                       false);
  } else {
    item = g.p.play_stationary(sound, false);
  }
  item->handle->volume = -20;
  add_buffer_item(notices_buffer, text);
}

// Each arrival, even one the full list refused, asks the server for the
// friend lists again.
void after_add() { send_request("resetfriends"); }

// The rate of "online2" and "forcespawn": field 6 when it is a whole
// number, 48000 without one.
int optional_rate(const netmessage& msg) {
  if (msg.size() <= 6) return 48000;
  try {
    return voice_rate(msg.whole(6));
  } catch (const bad_message&) {
    return 48000;
  }
}

// The player's own account reported gone: the match is over. The match
// state and the connection are dropped and the account screen opens from
// the top level, as when the player leaves a match.
void own_account_gone(const std::string& name) {
  if (name != g.name) return;
  g.reset();
  throw unwind_to_account_screen{};
}

// Fields 1 to 3: where the player stands.
vector position(const netmessage& msg) { return {msg.coordinate(1), msg.coordinate(2), msg.coordinate(3)}; }

}  // namespace

void online(const netmessage& msg) {
  const vector at = position(msg);
  const std::string& name = msg.field(4);
  const std::string& map = msg.field(5);
  const int rate = voice_rate(msg.whole(6));
  notice("friendcame.ogg", "friend " + name + " came online", at, name, map);
  spawn_player(at.x, at.y, at.z, map, name, rate);
  after_add();
}

void online2(const netmessage& msg) {
  const vector at = position(msg);
  const std::string& name = msg.field(4);
  const std::string& map = msg.field(5);
  spawn_player(at.x, at.y, at.z, map, name, optional_rate(msg));
  after_add();
}

// The map comes before the name here.
void forcespawn(const netmessage& msg) {
  const vector at = position(msg);
  const std::string& map = msg.field(4);
  const std::string& name = msg.field(5);
  spawn_player(at.x, at.y, at.z, map, name, optional_rate(msg));
  after_add();
}

void offline(const netmessage& msg) {
  const vector at = position(msg);
  const std::string& name = msg.field(4);
  const std::string& map = msg.field(5);
  own_account_gone(name);
  notice("friendwent.ogg", "Friend " + name + " went offline", at, name, map);
  remove_player(name);
}

// Fields 1 to 3 carry the coordinates and change nothing.
void offline2(const netmessage& msg) {
  const std::string& name = msg.field(4);
  own_account_gone(name);
  remove_player(name);
}

void door_at(const netmessage& msg) {
  // Fields 1 to 3 are the door, 4 to 6 where it leads, 7 its time.
  double numbers[8];
  for (std::size_t i = 1; i <= 6; ++i) numbers[i] = msg.coordinate(i);
  numbers[7] = msg.number(7);
  spawn_door(numbers[1], numbers[2], numbers[3], numbers[7], numbers[4], numbers[5], numbers[6],
             msg.fields[8], msg.fields[9], msg.fields[10], msg.fields[11]);
}
