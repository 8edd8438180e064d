#include "game/startup/match_entry.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/util/config.h"
#include "engine/util/constants.h"
#include "game/controls/kalvoraloop.h"
#include "game/controls/mouse.h"
#include "game/menus/server_menu_stack.h"
#include "game/request_text.h"
#include "game/startup/voice_setup.h"
#include "globals/globals.h"

namespace {

// The on/off options each go out as their own request; every "disable"
// goes before every "enable", with the item beep between them.
void send_option_switches() {
  if (g.near == 0) send_request("disablenear");
  if (g.listen == 0) send_request("disablelisten");
  if (g.scope == 0) send_request("disablescope");
  if (g.killcounter == 0) send_request("disablekill");
  if (g.near == 1) send_request("enablenear");
  if (g.itembeep == 0) send_request("itemdisable");
  if (g.listen == 1) send_request("enablelisten");
  if (g.scope == 1) send_request("enablescope");
  if (g.killcounter == 1) send_request("enablekill");
}

void send_option_values() {
  const std::pair<const char*, int> options[] = {
      {"voicechatfriend", g.voicechatfriend},
      {"voicechatmap", g.voicechatmap},
      {"voicechatgroup", g.voicechatgroup},
      {"sameteambots", g.sameteambots},
      {"sameteamplayers", g.sameteamplayers},
      {"sound", g.sound},
      {"charvoice", g.charvoice},
      {"differentteambots", g.differentteambots},
      {"differentteamplayers", g.differentteamplayers},
      {"differentgroupplayers", g.differentgroupplayers},
      {"samegroupplayers", g.samegroupplayers},
      {"voicechatteam", g.voicechatteam},
  };
  for (const auto& [keyword, value] : options) send_request(request_text(keyword, value));
}

void enter_match() {
  g.inthegame = true;
  g.p.play_stationary("newmenuopen3.ogg", false);
  g.p.play_stationary("misc349.ogg", false);
  g.x = false;
  g.xtimer.restart();
  send_request(request_text("spawn_player", g.me.x, g.me.y, g.me.z, g.mapname, g.name, voice_samplerate()));
  send_request(request_text("aimmode", g.aim_mode));
  // By this token the server tells a genuine client; it is configuration
  // shared with the server, never part of the code.
  send_request(config_value("KALVORA_MATCH_TOKEN"));
  send_request("drawsilent punch");
  send_request("draw2silent feet");
  g.weapons.push_back("punch");
  g.w = static_cast<int>(g.weapons.size()) - 1;
  g.weapons2.push_back("feet");
  g.w2 = static_cast<int>(g.weapons2.size()) - 1;
}

}  // namespace

void game(bool d) {
  constants::steam = g.steam;
  constants::cache = g.cache;
  if (d) {
    clear_server_menus();
    enter_match();
  }
  send_request(request_text("voicechatwho", g.voicechatwho));
  send_request(request_text("setversion", g.ver));
  send_option_switches();
  send_option_values();
  mouse_rest();
  // Back from a left match (d false): the server menu that was open then.
  reopen_server_menu(true);
  frame_loop();
}

void frame_loop() {
  for (;;) kalvoraloop();
}
