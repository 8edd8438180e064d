#include "game/netmsg/state_flags.h"

#include <random>

#include "globals/globals.h"

void isadmin(const netmessage&) { g.admin = true; }
void isnotadmin(const netmessage&) { g.admin = false; }
void isbuilder(const netmessage&) { g.builder = true; }
void isnotbuilder(const netmessage&) { g.builder = false; }
void ingroup(const netmessage&) { g.ingroup = true; }
void notingroup(const netmessage&) { g.ingroup = false; }
void incommunity(const netmessage&) { g.incommunity = true; }
void notincommunity(const netmessage&) { g.incommunity = false; }
void enablevoicechat(const netmessage&) { g.voicechat = 1; }
void disablevoicechat(const netmessage&) { g.voicechat = 0; }
void enablevoicechat2(const netmessage&) { g.voicechat2 = 1; }
void disablevoicechat2(const netmessage&) { g.voicechat2 = 0; }
void candraw(const netmessage&) { g.candraw = true; }
void cannotdraw(const netmessage&) { g.candraw = false; }

void canjump(const netmessage& msg) { g.canjump = msg.integer(1); }
void canduck(const netmessage& msg) { g.canduck = msg.integer(1); }
// A whole number of degrees, brought into 0..359 as it arrives (450 is 90):
// the turns and walk directions add to it.
void facing(const netmessage& msg) {
  msg.whole(1);
  g.facing = msg.facing(1);
}

// The only message that also moves the normal step time.
void walktime(const netmessage& msg) {
  const int time = msg.integer(1);
  g.walktime = time;
  g.minwalktime = time;
}

void jumptime(const netmessage& msg) { g.jumptime = msg.integer(1); }
void maxwalktime(const netmessage& msg) { g.maxwalktime = msg.integer(1); }
void maxx(const netmessage& msg) { g.max.x = msg.integer(1); }
void maxy(const netmessage& msg) { g.max.y = msg.integer(1); }

int random_between(int low, int high) {
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(low, high)(engine);
}

// No lower bound: the controls put walktime back to minwalktime on their
// own terms.
void speedup(const netmessage&) { g.walktime -= random_between(50, 100); }

// Always one minute, whatever the message carries; a repeat starts it anew.
void cannotexit(const netmessage&) {
  g.cannotexit = true;
  g.cannotexittime = 60000;
  g.cannotexittimer.restart();
}

void fallstart(const netmessage&) {
  g.falling = true;
  g.falldistance = 0;
  g.falltimer.restart();
}

void fallstop(const netmessage&) {
  g.falling = false;
  g.falldistance = 0;
  g.falltimer.restart();
  if (g.me.z == 1) g.me.z = 0;
}

void restartmotor(const netmessage&) {
  g.wind.stop();
  g.wind.play_looped();
}

void motorvolume(const netmessage& msg) { g.wind.volume = static_cast<float>(msg.integer(1)); }

// A bad or missing volume is simply ignored.
void flashvolume(const netmessage& msg) {
  try {
    g.flash.volume = static_cast<float>(msg.integer(1));
  } catch (const std::exception&) {
  }
}
