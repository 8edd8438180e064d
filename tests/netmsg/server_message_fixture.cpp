/*
 * Sets up the client for tests that feed it server messages and look at what changed. The
 * constructor builds a sound pack, opens audio, fills the global buffer list and connects; the
 * destructor takes down players and sounds again. In between, a test either hands one message
 * straight to the netloop or pumps the real connection until a condition holds. Results are read
 * from the shared globals, piece by piece or as one snapshot.
 */
#include "tests/netmsg/server_message_fixture.h"

#include <chrono>
#include <sstream>

#include "engine/sound/audio.h"
#include "engine/util/buffer.h"
#include "engine/world/player.h"
#include "game/game_module.h"
#include "game/netmsg/netloop.h"
#include "game/request_text.h"
#include "game/startup/startup_buffers.h"
#include "globals/globals.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/wait_limit.h"

const std::vector<std::string> server_messages::pack_names = {
    "friendcame.ogg", "friendwent.ogg", "chat.ogg", "pm.ogg", "shot.ogg", "bigexplode.ogg",
    "zombiegrowl.ogg", "welcome.ogg", "welcome_back.ogg", "beep.ogg", "jump1.ogg", "jump2.ogg",
    "jump3.ogg", "jump4.ogg", "land.ogg", "fall.ogg", "grassland.ogg", "grassfall.ogg",
    "fallingwithoutparachute.ogg", "parachuteloop.ogg", "grassstep1.ogg", "grassstep2.ogg",
    "grassstep3.ogg", "grassstep4.ogg", "grassstep5.ogg", "misc128.ogg", "misc193.ogg", "misc240.ogg",
    "misc154.ogg", "molotofburning.ogg", "birds.ogg", "newmenuopen3.ogg", "misc349.ogg"};

server_messages::server_messages() {
  soundtest::make_open_pack(dir_.path(), pack_names, 5.0);
  // The device closed at the test's start opens again as at a process's
  // first sound: the players' voice objects are made on it before any
  // sound plays.
  open_audio();
  // Buffers left from before are dropped first, and the list is attached before create_buffer,
  // which is given only a name.
  g.buffers.clear();
  buffer_attach(g.buffers, g.bufferpos);
  for (const char* name : startup_buffer_names) create_buffer(name);
  g.fallcheck = nullptr;

  connect();
  g.connected = true;
}

// Voices stop while the player objects still exist; empty entries are skipped.
server_messages::~server_messages() {
  for (const auto& p : g.players)
    if (p) p->stop_voice();
  g.players.clear();
  gm.parachute_sound.reset();
  gm.falling_sound.reset();
  g.p.destroy_all();
}

// With both arguments false the netloop neither handles window events nor polls the network, so it
// works on the event placed in g.e.
void server_messages::receive(int channel, const std::string& message) {
  g.e = network_event{event_receive, channel, 0, message};
  netloop(false, false);
}

// The condition is tested after a pump, so even one that already holds costs one netloop call.
// False means the time ran out.
bool server_messages::pump_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (std::chrono::steady_clock::now() < deadline) {
    netloop();
    if (done()) return true;
  }
  return false;
}

// Returns a copy; an unknown name gives the same empty list as an empty buffer.
std::vector<std::string> server_messages::buffer(const std::string& name) {
  for (const auto& b : g.buffers)
    if (b.name == name) return std::vector<std::string>(b.items.begin(), b.items.end());
  return {};
}

std::vector<std::string> server_messages::sounds() {
  std::vector<std::string> names;
  for (const auto& item : g.p.items) names.push_back(item->filename);
  return names;
}

// Searches from the back, so of several items with one file name the last in the pool wins; null
// if there is none.
pool_item server_messages::newest(const std::string& filename) {
  for (auto it = g.p.items.rbegin(); it != g.p.items.rend(); ++it)
    if ((*it)->filename == filename) return *it;
  return nullptr;
}

world_snapshot take_snapshot() {
  world_snapshot s;
  for (const auto& p : g.players) {
    std::ostringstream line;
    line << p->name << ' ' << p->map << ' ' << p->x << ' ' << p->y << ' ' << p->z << ' ' << p->facing;
    s.players.push_back(line.str());
  }
  for (const auto& item : g.p.items) s.sounds.push_back(item->filename);
  for (const auto& b : g.buffers)
    if (b.name == "all") s.buffer_all.assign(b.items.begin(), b.items.end());
  s.me = request_text("", g.me.x, g.me.y, g.me.z);
  s.watching = g.watching;
  s.mapname = g.mapname;
  s.mapready = g.mapready;
  s.zombie = g.zombie;
  s.should_watch = g.should_watch;
  s.aim = g.aim;
  s.facing = g.facing;
  s.walktime = g.walktime;
  s.weapons = g.weapons;
  return s;
}
