#include "game/menus/sound_choosers.h"

#include "engine/util/variable_management.h"
#include "game/game_module.h"
#include "game/menus/menu_depth.h"
#include "game/startup/catalogues.h"
#include "game/world/mainloop.h"

namespace {

std::string choose_sound(const std::string& names, const std::string& intro, bool wrap) {
  menu_depth depth("sound chooser");
  if (!depth.allowed()) return "";
  frontend::menu& m = gm.m;
  m.reset(true);
  frontend::setupmenu();
  m.callback2 = mainloop;
  for (const std::string& name : string_split(names, "\n", false)) {
    if (!name.empty()) m.add_item(name + ".ogg", name);
  }
  m.wrap = wrap;
  const int result = m.run(intro, true);
  if (result == 0) return "";
  return m.get_item_name(result);
}

}  // namespace

std::string list_ambiences() { return choose_sound(srctypes, "Select an ambience", true); }

std::string dropen() {
  return choose_sound(dooropen, "Select the door open sound, that when the player click on it", false);
}

std::string drclose() {
  return choose_sound(doorclose, "Select the door close sound, that when the player click on it", false);
}
