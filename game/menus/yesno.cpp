/*
 * Asks through the shared menu object; the depth check comes before the reset, so a refused
 * question answers "no" without this code resetting the menu already there.
 */
#include "game/menus/yesno.h"

#include "engine/input/events.h"
#include "game/game_module.h"
#include "game/menus/menu_depth.h"
#include "game/world/mainloop.h"

std::string yesno(const std::string& q) {
  menu_depth depth("yes/no question");
  if (!depth.allowed()) return "no";
  frontend::menu& m = gm.m;
  m.reset(true);
  frontend::setupmenu();
  m.callback2 = mainloop;
  m.add_item_tts("yes", "yes");
  m.add_item_tts("no", "no");
  const int result = m.run(q);
  process_events();
  if (result == 0) return "no";
  return m.get_item_name(result);
}
