#include "game/menus/notifications.h"

#include <SDL.h>

#include "engine/input/events.h"
#include "engine/util/variable_management.h"
#include "game/game_module.h"
#include "game/menus/callback_frame.h"
#include "game/menus/focused_item.h"
#include "game/request_text.h"
#include "globals/globals.h"

void notifycb() {
  if (!housekeeping_kept_keys()) return;
  frontend::menu& m = gm.m;
  if (m.position < 0 || m.position >= static_cast<int>(m.items.size())) return;
  if (!key_pressed(SDLK_RETURN)) return;
  if (!send_request(m.sndtxt + " " + *focused_item_name(m))) return;
  std::string& text = m.items[static_cast<std::size_t>(m.position)].text;
  // One press flips once: "disabled" takes the first branch even though
  // it has no "disable " to turn.
  if (text.starts_with("disable")) {
    text = string_replace(text, "disable ", "enable ", true);
  } else if (text.starts_with("enable")) {
    text = string_replace(text, "enable ", "disable ", true);
  }
  m.dirty = true;
  // Takes this frame's Enter, so the menu does not also choose the entry.
  process_events();
}
