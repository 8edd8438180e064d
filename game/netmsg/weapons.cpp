#include "game/netmsg/weapons.h"

#include <string>
#include <vector>

#include "engine/speech/speech.h"
#include "game/request_text.h"
#include "globals/globals.h"

namespace {

// The fast forms fire a quarter sooner; the interval keeps its fraction
// (181 gives 135.75).
double fast_interval(double n) { return n - n * 25 / 100; }

// "auto" and "norm" switch automatic fire; any other word leaves it.
void set_weapon_data(const netmessage& msg, double interval, double& firetime, bool& weaponauto) {
  const std::string& mode = msg.field(2);
  firetime = interval;
  if (mode == "auto")
    weaponauto = true;
  else if (mode == "norm")
    weaponauto = false;
}

// The weapon joins the end of the slot's list (a name already there is
// added again), becomes current, is spoken when asked, and is confirmed to
// the server under the message's own keyword.
void draw_into(const netmessage& msg, std::vector<std::string>& list, int& index, bool spoken) {
  const std::string& weapon = msg.field(1);
  list.push_back(weapon);
  index = static_cast<int>(list.size()) - 1;
  if (spoken) speak(list[index]);
  send_request(request_text(msg.field(0), list[index]));
}

}  // namespace

void weapondata(const netmessage& msg) { set_weapon_data(msg, msg.number(1), g.firetime, g.weaponauto); }
void weapondata2(const netmessage& msg) { set_weapon_data(msg, msg.number(1), g.firetime2, g.weaponauto2); }
void weapondatafast(const netmessage& msg) {
  set_weapon_data(msg, fast_interval(msg.number(1)), g.firetime, g.weaponauto);
}
void weapondata2fast(const netmessage& msg) {
  set_weapon_data(msg, fast_interval(msg.number(1)), g.firetime2, g.weaponauto2);
}

void draw(const netmessage& msg) { draw_into(msg, g.weapons, g.w, true); }
void draw2(const netmessage& msg) { draw_into(msg, g.weapons2, g.w2, true); }
void drawsilent(const netmessage& msg) { draw_into(msg, g.weapons, g.w, false); }
void draw2silent(const netmessage& msg) { draw_into(msg, g.weapons2, g.w2, false); }

void drawtime(const netmessage& msg) {
  const int time = msg.integer(1);
  g.drawtime = time;
  g.drawing = true;
  g.drawtimer.restart();
}

// A reload slows walking by 120 ms until it ends. The step time is saved
// once per reload: a repeated "reloading" does not save the already slowed
// value (which would keep the player slow for good), and an end without a
// start has nothing to give back.
void reloading(const netmessage&) {
  if (!g.reloading) {
    g.oldw = g.walktime;
    g.walktime += 120;
  }
  g.reloading = true;
}

void notreloading(const netmessage&) {
  if (g.reloading) g.walktime = g.oldw;
  g.reloading = false;
}

void chatenable(const netmessage&) { g.chat = true; }
void chatdisable(const netmessage&) { g.chat = false; }

void ping(const netmessage& msg) { send_request(request_text("pingr", msg.field(1))); }
