#include "game/menus/inventory_menu.h"

#include <SDL.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "game/world/inventory.h"
#include "game/controls/joystick_queries.h"
#include "game/controls/modifiers.h"
#include "game/game_module.h"
#include "game/menus/callback_frame.h"
#include "game/menus/focused_item.h"
#include "game/menus/menu_depth.h"
#include "game/request_text.h"
#include "game/startup/module_load.h"
#include "globals/globals.h"

namespace {

// The menu depth the inventory menu runs at, 0 while it is closed. A
// record that arrives while another menu runs inside the inventory menu
// must not touch that menu's entries; the inventory menu takes it once it
// runs again.
int inventory_depth = 0;
bool refresh_pending = false;

void add_inventory_entry(frontend::menu& m, const std::string& name) {
  try {
    m.add_item_tts(name + ": You have " + std::to_string(g.inv.at(name)) + ".", name);
  } catch (const std::exception&) {
    // That one entry is left out; the others still come.
  }
}

// The intro counts the different items, not their sum.
std::string inventory_intro(std::size_t count) {
  return "Inventory menu. You have " + std::to_string(count) + " items.";
}

bool is_gun(const std::string& name) { return std::find(gm.guns.begin(), gm.guns.end(), name) != gm.guns.end(); }

const std::string* current_weapon(const std::vector<std::string>& hand, int index) { return item_at(hand, index); }

bool is_current(const std::vector<std::string>& hand, int index, const std::string& name) {
  const std::string* current = current_weapon(hand, index);
  return current && *current == name;
}

bool same_current_weapon() {
  const std::string* first = current_weapon(g.weapons, g.w);
  const std::string* second = current_weapon(g.weapons2, g.w2);
  return first && second && *first == *second;
}

// One hand's draw. False when the draw is refused (which ends the frame's
// handling of keys).
bool draw_into(bool second_hand, const std::string& name) {
  if (g.reloading || g.drawing || !is_gun(name)) return false;
  if (second_hand ? is_current(g.weapons2, g.w2, name) : is_current(g.weapons, g.w, name)) return false;
  send_request((second_hand ? "draw2 " : "draw ") + name);
  speak(name);
  std::vector<std::string>& hand = second_hand ? g.weapons2 : g.weapons;
  hand.push_back(name);
  (second_hand ? g.w2 : g.w) = static_cast<int>(hand.size()) - 1;
  // One weapon is never current in both hands: the other hand lets go.
  if (same_current_weapon()) {
    send_request(second_hand ? "unequip" : "unequip2");
    (second_hand ? g.w : g.w2) = 0;
  }
  return true;
}

bool drop_asked() {
  if (key_pressed(SDLK_BACKSPACE)) return true;
  const auto button = g.jcontrols.find("invdrop");
  return joystick_button_pressed(button == g.jcontrols.end() ? -1 : button->second);
}

}  // namespace

void fill_inventory_items() {
  frontend::menu& m = gm.m;
  m.items.clear();
  m.first_letters.clear();
  std::vector<std::string> names;
  names.reserve(g.inv.size());
  for (const auto& [name, count] : g.inv) names.push_back(name);
  for (const std::string& name : names) add_inventory_entry(m, name);
  // Said again when the menu is back from another one, with the count now.
  m.spoken_intro = inventory_intro(names.size());
  m.dirty = true;
}

void refresh_inventory_menu() {
  if (inventory_depth == 0) return;  // the inventory menu is not running
  if (open_menu_depth() == inventory_depth) {
    fill_inventory_items();
  } else {
    refresh_pending = true;
  }
}

void invmenu() {
  if (g.mapname == "jail") return;
  if (g.inv.empty()) {
    speak("No items");
    return;
  }
  menu_depth depth("inventory menu");
  if (!depth.allowed()) return;
  struct running {
    running() : outer_depth(std::exchange(inventory_depth, open_menu_depth())) { refresh_pending = false; }
    ~running() { inventory_depth = outer_depth; }
    int outer_depth;
  } here;
  frontend::menu& m = gm.m;
  m.reset(true);
  m.enable_up_and_down = true;
  m.wrap = false;
  m.enable_first_letter_navigation = true;
  m.wrap_sound = "";
  m.allow_escape = true;
  m.enable_home_and_end = true;
  m.click_sound = "category" + std::to_string(kalvora::random(1, 6)) + ".ogg";
  m.enter_sound = "invclose.ogg";
  m.open_sound = "invopen.ogg";
  m.callback2 = invclb;
  if (g.mapname != "lobby") send_request("xplay invopen");
  // The intro counts the items as they were when the menu was built; said
  // again, it counts those of the last record.
  const std::size_t count = g.inv.size();
  fill_inventory_items();
  const int result = m.run(inventory_intro(count), true);
  if (g.mapname != "lobby") send_request("xplay invclose");
  if (result == 0) {
    m.play(m.enter_sound);
    return;
  }
  g.invpos = result - 1;
}

void invclb() {
  if (refresh_pending) {
    // The menu that ran inside this one is gone and this one is back as it
    // was: the record that came meanwhile is taken now, in a frame that
    // opens nothing else (the world goes on in the next).
    refresh_pending = false;
    fill_inventory_items();
    return;
  }
  if (!housekeeping_kept_keys()) return;
  if (key_pressed(SDLK_LEFT)) {
    const std::optional<std::string> name = focused_item_name(gm.m);
    if (!name || !draw_into(false, *name)) return;
  }
  if (key_pressed(SDLK_RIGHT)) {
    const std::optional<std::string> name = focused_item_name(gm.m);
    if (!name || !draw_into(true, *name)) return;
  }
  if (!drop_asked() || !g.can_move) return;
  if (g.falling || g.jumping) {
    speak("you can not drop an item right now!");
    return;
  }
  if (g.mapname == "lobby" || g.zombie) return;
  const std::optional<std::string> name = focused_item_name(gm.m);
  if (!name) return;
  dropitem(*name, shift_is_down());
}
