#include "game/voice/volume_dialog.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "engine/input/events.h"
#include "engine/input/key_hold.h"
#include "engine/speech/speech.h"
#include "game/menus/server_menu_stack.h"
#include "game/world/mainloop.h"
#include "globals/globals.h"

namespace {

// One value key: the keys asked (the second only when the first is not
// reported), whether it acts from `value`, and the value it gives.
struct volume_row {
  SDL_Keycode key;
  SDL_Keycode other_key;  // SDLK_UNKNOWN: none
  bool (*acts)(int value);
  int (*next)(int value);
};

bool above_0(int v) { return v > 0; }
bool below_100(int v) { return v < 100; }

constexpr volume_row rows[] = {
    {SDLK_DOWN, SDLK_LEFT, above_0, [](int v) { return v - 1; }},
    {SDLK_HOME, SDLK_UNKNOWN, above_0, [](int) { return 0; }},
    {SDLK_END, SDLK_UNKNOWN, below_100, [](int) { return 100; }},
    {SDLK_UP, SDLK_RIGHT, below_100, [](int v) { return v + 1; }},
    {SDLK_PAGEDOWN, SDLK_UNKNOWN, above_0, [](int v) { return std::max(v - 10, 0); }},
    {SDLK_PAGEUP, SDLK_UNKNOWN, below_100, [](int v) { return std::min(v + 10, 100); }},
};

bool reported(const volume_row& row) {
  return key_holding(row.key) || (row.other_key != SDLK_UNKNOWN && key_holding(row.other_key));
}

bool leave_pressed() {
  return key_pressed(SDLK_ESCAPE) || key_pressed(SDLK_RETURN) || key_pressed(SDLK_KP_ENTER);
}

}  // namespace

void change_voicechat_volume(const std::string& name) {
  int value = g.playervolumes.read([&](const auto& volumes) {
    const auto it = volumes.find(name);
    return it == volumes.end() ? 50 : it->second;
  });
  speak("Current volume " + std::to_string(value) +
        ". Use the arrow keys to change the volume in 1% increments, page up and page down for 10% "
        "increments.");
  bool changed = false;
  while (true) {
    process_events();
    mainloop();
    if (leave_pressed()) break;
    for (const volume_row& row : rows) {
      if (!reported(row) || !row.acts(value)) continue;
      value = row.next(value);
      speak(value);
      g.playervolumes.write([&](auto& volumes) { volumes[name] = value; });
      g.p.play_stationary("windows_background.ogg", false);
      changed = true;
    }
  }
  // Kept across runs: a change would otherwise wait for some later save.
  if (changed && g.writeprefs) g.writeprefs();
  const std::string closing = "Volume changed to " + std::to_string(value);
  // Back to the server menu the dialog was opened from, if one waits.
  const std::optional<server_menu_entry> waiting = pop_server_menu();
  speak(closing);
  if (waiting) g.serverside_menu(waiting->id, waiting->intro, waiting->items, waiting->pos);
  process_events();
}
