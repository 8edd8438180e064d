#include "game/menus/sound_choosers.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/util/constants.h"
#include "engine/util/variable_management.h"
#include "game/game_module.h"
#include "game/menus/menu_depth.h"
#include "game/startup/catalogues.h"
#include "game/world/mainloop.h"

namespace {

// How a chooser prepares the shared menu before adding its sounds.
struct chooser_setup {
  bool reset = true;     // start from an empty menu
  bool callback = true;  // run the world on every frame while it waits
  bool wrap = false;
};

std::string choose_sound(const std::string& names, const std::string& intro, chooser_setup setup) {
  menu_depth depth("sound chooser");
  if (!depth.allowed()) return "";
  const std::vector<std::string> list = string_split(names, "\n", false);
  frontend::menu& m = gm.m;
  if (setup.reset) m.reset(true);
  frontend::setupmenu();
  if (setup.callback) m.callback2 = mainloop;
  for (const std::string& name : list) {
    if (!name.empty()) m.add_item(name + ".ogg", name);
  }
  m.wrap = setup.wrap;
  const int result = m.run(intro, true);
  if (result == 0) return "";
  return m.get_item_name(result);
}

// The looping and moving sound lists may be left undefined; such a chooser
// fails before it touches the menu.
const std::string& defined_list(const std::optional<std::string>& list, const char* what) {
  if (!list) throw std::runtime_error(std::string("no list of ") + what + " sounds is defined");
  return *list;
}

}  // namespace

std::string list_ambiences() { return choose_sound(srctypes, "Select an ambience", {.wrap = true}); }

std::string dropen() {
  return choose_sound(dooropen, "Select the door open sound, that when the player click on it", {});
}

std::string drclose() {
  return choose_sound(doorclose, "Select the door close sound, that when the player click on it", {});
}

std::string dloop() {
  const std::string& names = defined_list(constants::doorsound, "door");
  return choose_sound(names, "Select the door sound, that when the player listen to it",
                      {.reset = false, .callback = false});
}

std::string drmoving() {
  const std::string& names = defined_list(constants::doormovingsnd, "door moving");
  return choose_sound(names, "Select the door moving sound, that when the player moving to the destination coords",
                      {.callback = false});
}
