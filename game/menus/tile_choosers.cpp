/*
 * Offers the tile types on the shared menu, walls and other types in separate lists, and plays a
 * type's sounds on request while the list is open. One test of the name decides both the list a
 * type joins and the sound Space plays for it.
 */
#include "game/menus/tile_choosers.h"

#include "engine/input/events.h"
#include "engine/util/variable_management.h"
#include "game/game_module.h"
#include "game/menus/focused_item.h"
#include "game/menus/menu_depth.h"
#include "game/startup/catalogues.h"
#include "game/startup/module_load.h"
#include "game/world/mainloop.h"
#include "game/world/world_sounds.h"
#include "globals/globals.h"

namespace {

// Only the start counts: "wallbrick" is a wall, "brickwall" is not.
bool is_wall_type(const std::string& name) { return name.starts_with("wall"); }

void add_types(bool walls) {
  for (const std::string& name : string_split(tiletypes, "\n", false)) {
    if (!name.empty() && is_wall_type(name) == walls) gm.m.add_item_tts(name, name);
  }
}

std::string choose_type(bool walls) {
  menu_depth depth("tile-type chooser");
  if (!depth.allowed()) return "";
  frontend::menu& m = gm.m;
  m.reset(true);
  frontend::setupmenu(false, true);
  m.speak_position_information = true;
  m.enable_first_letter_navigation = true;
  m.callback = plm;
  m.callback2 = mainloop;
  add_types(walls);
  // One network event before the list opens, with the entries in place.
  g.netloop();
  const int result = m.run("select platform type.", true);
  if (result == 0) return "";
  return m.get_item_name(result);
}

}  // namespace

// Both add to the shared menu as it stands, without emptying it first.
void addplattypes() { add_types(false); }
void addplattypesw() { add_types(true); }

std::string plattypemenu() { return choose_type(false); }
std::string plattypemenuw() { return choose_type(true); }

void plm(frontend::menu& m) {
  // Holding Space repeats the sound, but no sooner than g.movetime after the last one; J and N
  // sound once per press.
  if (key_down(SDLK_SPACE) && g.movetimer.elapsed() >= g.movetime) {
    g.movetimer.restart();
    if (auto name = focused_item_name(m)) {
      if (is_wall_type(*name)) {
        play_world_stationary(*name + ".ogg");
      } else {
        // "grass" gives a numbered step sound such as "grassstep3.ogg", while a wall has just one
        // sound.
        play_world_stationary(*name + "step" + std::to_string(kalvora::random(1, 5)) + ".ogg");
      }
    }
  }
  if (key_pressed(SDLK_j)) {
    if (auto name = focused_item_name(m)) play_world_stationary(*name + "land.ogg");
  }
  if (key_pressed(SDLK_n)) {
    if (auto name = focused_item_name(m)) play_world_stationary(*name + "hardland.ogg");
  }
}
