// Speaking the current entry, the menu's own sounds and moving the selection.

#include <SDL.h>

#include <string>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "menu/menu.h"
#include "menu/menu_internal.h"

namespace sorvel {

void menu::play(const std::string& snd) {
  // The name "category" also sends a server request, even when pan_sounds keeps the sound itself
  // from playing.
  if (snd == "category") detail::send_category_request();
  if (!snd.empty() && !pan_sounds) detail::play_menu_sound(*pool, snd);
}

// Moves up for dir 1 and down for dir 2. From no selection (-1), up lands on the last entry and
// down on the first. With three entries, up from 0 gives -1, which becomes 2 when wrap is on;
// otherwise the position goes back to 0 and at_edge is set.
void menu::cycle(int dir) {
  if (items.size() == 1) {
    // Up and Down both reach the one entry, also from no selection, and
    // say it again.
    at_edge = false;
    position = 0;
    _update_scroll();
    speak_item();
    return;
  }
  at_edge = false;
  const int last = static_cast<int>(items.size()) - 1;
  if (dir == 1) {
    position = position == -1 ? last : position - 1;
    if (position < 0) {
      if (wrap) {
        play(wrap_sound);
        position = last;
      } else {
        position += 1;
        at_edge = true;
        play(edge_sound);
      }
    }
  } else if (dir == 2) {
    position = position == -1 ? 0 : position + 1;
    if (position > last) {
      if (wrap) {
        play(wrap_sound);
        position = 0;
      } else {
        position -= 1;
        at_edge = true;
        play(edge_sound);
      }
    }
  }
  _update_scroll();
  speak_item();
}

void menu::speak_item() {
  dirty = true;
  // cycle has already played the edge sound and the selection has not moved, so the entry is not
  // said again. The redraw is still requested.
  if (at_edge) return;
  play(click_sound);
  if (position < 0 || position >= static_cast<int>(items.size())) return;
  const menu_item& item = items[static_cast<std::size_t>(position)];
  if (!item.is_tts) {
    detail::play_item_sound(item.text);
  } else {
    speak(return_speak_item());
  }
}

std::string menu::return_speak_item() const {
  // No selection (-1), or an index past the end of a list that shrank, gives an empty text.
  if (position < 0 || position >= static_cast<int>(items.size())) return "";
  const menu_item& item = items[static_cast<std::size_t>(position)];
  std::string text = item.text;
  // Either flag is enough. Positions count from 0, so index 2 of five entries adds ". 3 of 5".
  if ((announce_position_info || speak_position_information) && item.is_tts) {
    text += ". " + std::to_string(position + 1) + " of " + std::to_string(items.size());
  }
  return text;
}

void menu::kill_music() { detail::fade_music(); }

// Holds the caller until the hat is centred again, so that one push does not act a second time in
// whatever runs next.
void waitjoyhat() {
  if (!detail::controller_present()) return;
  while (detail::hat() != std::pair{0, 0}) process_events();
}

bool shift_is_down() { return key_down(SDLK_LSHIFT) || key_down(SDLK_RSHIFT); }

}  // namespace sorvel
