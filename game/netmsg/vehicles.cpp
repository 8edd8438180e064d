#include "game/netmsg/vehicles.h"

#include <exception>

#include "engine/sound/theta.h"
#include "engine/speech/speech.h"
#include "engine/util/open_link.h"
#include "game/game_module.h"
#include "globals/globals.h"
#include "menu/settings_menu.h"

namespace {

// Whether a vehicle was ever entered, so there is a key layout to go back
// to; before that, leaving a vehicle keeps the current one.
bool layout_saved = false;

// Fields 1 to the last, in order.
std::vector<std::string> listed(const netmessage& msg) {
  return std::vector<std::string>(msg.fields.begin() + 1, msg.fields.end());
}

// Plays the named sound far and wide when it is on the player's map.
pool_item play_distant(const netmessage& msg) {
  const double x = msg.coordinate(2), y = msg.coordinate(3), z = msg.coordinate(4);
  if (msg.field(5) != g.mapname) return nullptr;
  return g.distpool.play_3d(msg.field(1) + ".ogg", g.me.x, g.me.y, g.me.z, x, y, z,
                            calculate_theta(g.facing), false, false, true);
}

}  // namespace

void motorspawn(const netmessage&) {
  if (g.inve) return;
  g.inve = true;
  g.oldusesub = g.usesub;
  g.usesub = 1;
  g.oldwalktime = g.walktime;
  g.walktime = 25;
  layout_saved = true;
}

void motorunspawn(const netmessage&) {
  g.inve = false;
  if (layout_saved) g.usesub = g.oldusesub;
  g.wind.volume = -100;
  g.flash.volume = -100;
}

void distsound(const netmessage& msg) { play_distant(msg); }

// A pitch that is not a whole number plays nothing and says nothing.
void distpitchsound(const netmessage& msg) {
  if (msg.field(5) != g.mapname) return;
  try {
    const int pitch = msg.integer(6);
    pool_item item = play_distant(msg);
    if (item) item->handle->pitch = static_cast<float>(pitch);
  } catch (const std::exception&) {
  }
}

// A parachute opened twice must not leave the first loop playing forever.
void parachute_start(const netmessage&) {
  g.parachute = true;
  g.falltime = 150;
  g.p.destroy_sound(gm.parachute_sound);
  gm.parachute_sound = g.p.play_stationary("parachuteloop.ogg", true);
  g.parachutesoundtimer.restart();
  g.parachutesoundpositife = true;
}

void parachute_stop(const netmessage&) {
  g.parachute = false;
  g.falltime = 90;
  g.p.destroy_sound(gm.parachute_sound);
  gm.parachute_sound.reset();
}

void weaponlist(const netmessage& msg) {
  g.weapons = listed(msg);
  g.w = 0;
}

void gunlist(const netmessage& msg) { gm.guns = listed(msg); }
void nomudtileslist(const netmessage& msg) { g.nomudtiles = listed(msg); }

void opensettings(const netmessage&) { frontend::option(); }

// Only web addresses reach the browser; anything else is neither spoken
// nor opened.
void openlink(const netmessage& msg) {
  const std::string& link = msg.field(1);
  if (!is_web_link(link)) return;
  speak("Opening the browse with " + link);
  open_link(link);
}
