#include "game/netmsg/prompts.h"

#include "engine/input/events.h"
#include "engine/util/variable_management.h"
#include "game/menus/server_box.h"
#include "game/menus/team_roster.h"
#include "game/voice/volume_dialog.h"
#include "net/exchange.h"

// "input +=1" then mode, maximum length, auto-send, key presses, the reply
// prefix and the prompt, joined by "+=1". All six are read before the
// player is asked anything.
void input(const netmessage& msg) {
  const auto parts = string_split(net::without_prefix(msg.message, "input +=1"), "+=1", false);
  if (parts.size() < 6) throw bad_message("fewer than six parts");
  const double mode = string_to_number(parts[0]);
  const double maxlength = string_to_number(parts[1]);
  const double autosend = string_to_number(parts[2]);
  const double keypresses = string_to_number(parts[3]);
  serverbox(mode, maxlength, autosend, keypresses, parts[4], parts[5]);
  process_events();
}

void matchteammenu(const netmessage& msg) { ::matchteammenu(net::without_prefix(msg.message, "matchteammenu ")); }

void voicechatvolume(const netmessage& msg) {
  change_voicechat_volume(net::without_prefix(msg.message, "voicechatvolume "));
}
