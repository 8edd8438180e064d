#include "game/netmsg/watching.h"

#include "engine/speech/speech.h"
#include "game/netmsg/netloop.h"
#include "game/request_text.h"
#include "globals/globals.h"

// should_watch stays set after a stop: following needs a watched name too.

void matchwatch(const netmessage& msg) {
  const std::string& name = msg.field(1);
  g.watching = name;
  speak(name);
  g.should_watch = true;
}

void matchwatchstop(const netmessage& msg) {
  g.watching.clear();
  send_request(msg.message);
  g.aim = 0;
}

void matchwatchstopnoserver(const netmessage&) {
  g.watching.clear();
  g.aim = 0;
}
