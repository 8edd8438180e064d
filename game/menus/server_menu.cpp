#include "game/menus/server_menu.h"

#include <cctype>
#include <functional>
#include <optional>
#include <stdexcept>

#include "engine/input/events.h"
#include "engine/util/variable_management.h"
#include "game/game_module.h"
#include "game/menus/friends.h"
#include "game/menus/menu_depth.h"
#include "game/menus/notifications.h"
#include "game/menus/server_menu_stack.h"
#include "game/request_text.h"
#include "game/world/mainloop.h"
#include "globals/globals.h"

namespace {

// A request that could not be sent ends the reporting of a choice where it
// stands, as any other failure there does.
struct send_failed : std::runtime_error {
  send_failed() : std::runtime_error("not sent") {}
};

void send(const std::string& text) {
  if (!send_request(text)) throw send_failed{};
}

// The entry's enabled field: true or false in any letter case, the whole
// field; anything else leaves it unset.
std::optional<bool> enabled_flag(const std::string& field) {
  std::string lower = field;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

std::function<void()> callback_for(const std::string& id) {
  if (id == "friendpmchoose") return friendpm;
  if (id == "notifys") return notifycb;
  return mainloop;
}

bool shows_no_menu(const std::string& menuitems) {
  return menuitems.empty() || menuitems == "<" || menuitems == "<\t\t0" || menuitems == "<0";
}

// Leaving a menu: its own entries go (the server may have sent it again
// after a choice in it), then the menu before it opens again, or the
// server hears that the player backed out.
void go_back(const std::string& sndtxt) {
  remove_server_menu(sndtxt);
  if (g.p1.empty()) {
    send(sndtxt + " back");
    return;
  }
  reopen_server_menu(true);
}

}  // namespace

void serverside_menu(const std::string& sndtxt, const std::string& Menu, const std::string& menuitems, int pos) {
  menu_depth depth("server menu");
  if (!depth.allowed()) return;
  frontend::menu& m = gm.m;

  g.pcleartimer.restart();
  const int previous_position = m.position;
  m.reset(true);
  const bool resume = Menu == "prevmenu";
  frontend::setupmenu(false, true, resume, sndtxt != "binoculars", true);
  if (resume) m.position = previous_position;
  if (shows_no_menu(menuitems)) return;
  const std::vector<std::string> pieces = string_split(menuitems, "\t", false);
  if (string_len(menuitems) <= 1) return;
  for (const std::string& piece : pieces) {
    if (piece.empty()) continue;
    const std::vector<std::string> fields = string_split(piece, "<", false);
    if (fields.size() >= 3) m.add_item_tts(fields[0], fields[1], enabled_flag(fields[2]));
    m.sndtxt = sndtxt;
    m.callback2 = callback_for(sndtxt);
  }

  try {
    const int result = m.run(Menu, true, pos);
    g.pcleartimer.restart();
    // Asked for every result: a menu the friends callback emptied has no
    // name to give, and then nothing is reported.
    const std::string name = m.get_item_name(result);
    if ((name == "back" || result == 0) && !m.items.empty()) {
      go_back(sndtxt);
    } else {
      if (result == 0) send(sndtxt + " back");
      send(sndtxt + " " + m.get_item_name(result));
      // The cursor is read after the choice went out.
      if (sndtxt != "binoculars" && Menu != "prevmenu") push_server_menu({sndtxt, Menu, menuitems, m.position});
    }
  } catch (const std::exception&) {
    // The menu ends without a word; what was sent or stacked stays.
  }
  process_events();
}
