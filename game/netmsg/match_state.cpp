#include "game/netmsg/match_state.h"

#include "engine/sound/theta.h"
#include "game/netmsg/state_flags.h"
#include "game/request_text.h"
#include "game/world/sources.h"
#include "globals/globals.h"

void noweaponauto(const netmessage&) { g.weaponauto = false; }
void pausesources(const netmessage&) { pause_all_sources(); }
void near(const netmessage&) { g.near2 = true; }
void notnear(const netmessage&) { g.near2 = false; }
void died(const netmessage&) { g.died = true; }
void notdied(const netmessage&) { g.died = false; }
void maxaim(const netmessage& msg) { g.maxaim = msg.number(1); }

void sitstart(const netmessage&) {
  g.sitting = true;
  send_request("sitstart");
}

void sitstop(const netmessage&) {
  g.sitting = false;
  send_request("sitstop");
}

// The aim is held in whole steps; a value no int can hold is refused.
void setaim(const netmessage& msg) {
  const double aim = msg.number(1);
  if (!(aim >= -2147483648.0 && aim < 2147483648.0)) throw bad_message("field 1 is out of range");
  g.aim = static_cast<int>(aim);
}

// The loop is reloaded each time, heard plainly (not placed, no HRTF) and
// fades in from -50; the key loop raises it and follows the target.
void rainstart(const netmessage&) {
  const std::string file = g.get_rain_sound();
  g.rainsnd.load(file);
  g.rainsnd.player.alhrtf = false;
  g.rainsnd.player.stationary = true;
  g.rainsound = file;
  g.rainsnd.play_looped();
  g.rainsnd.volume = -50;
  g.rainfadein = true;
  g.rain = true;
}

void rainfinishstart(const netmessage&) { g.rainfinish = true; }
void rainfinishstop(const netmessage&) { g.rainfinish = false; }
void rainvolume(const netmessage& msg) { g.target_rain_volume = msg.number(1); }

// The rain fades out in the background and stays off: with `rain` still
// set, the key loop would load it again as soon as the listener moved. The
// fade holds the sound's own state, so a later close or reload cannot pull
// it away under the fade.
void rainstop(const netmessage&) {
  g.rain = false;
  g.rainfadein = false;
  g.rainsnd.fade(false);
}

void inbike(const netmessage&) { g.inbike = true; }
void notinbike(const netmessage&) { g.inbike = false; }

void destroymolotofburning(const netmessage&) {
  for (const auto& item : g.p.items) {
    if (item->filename == "molotofburning.ogg") item->handle->stop();
  }
}

void walkmod(const netmessage&) { g.walktime += random_between(50, 100); }
void resetwalktime(const netmessage&) { g.walktime = 250; }
void stopmoving(const netmessage&) { g.can_move = false; }
void startmoving(const netmessage&) { g.can_move = true; }

// Another player's beacon on this map; the own one is not played.
void beacon(const netmessage& msg) {
  const double x = msg.coordinate(1), y = msg.coordinate(2), z = msg.coordinate(3);
  if (msg.field(5) != g.name && msg.field(4) == g.mapname) {
    g.p.play_3d("beacon.ogg", g.me.x, g.me.y, g.me.z, x, y, z, calculate_theta(g.facing), false);
  }
}
