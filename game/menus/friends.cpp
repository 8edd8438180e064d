#include "game/menus/friends.h"

#include <SDL.h>

#include <exception>
#include <iostream>
#include <optional>
#include <thread>

#include "engine/input/events.h"
#include "engine/speech/input.h"
#include "engine/speech/miscellaneous.h"
#include "engine/speech/speech.h"
#include "engine/util/variable_management.h"
#include "game/controls/modifiers.h"
#include "game/controls/spoken_translation.h"
#include "game/game_module.h"
#include "game/menus/callback_frame.h"
#include "game/menus/focused_item.h"
#include "game/request_text.h"
#include "globals/globals.h"

namespace {

// The friend an entry stands for: its name up to the first ", ".
std::optional<std::string> focused_friend() {
  const std::optional<std::string> entry = focused_item_name(gm.m);
  if (!entry) return std::nullopt;
  return string_split(*entry, ", ", true).front();
}

}  // namespace

void send_private_message(std::string message, std::string recipient) {
  try {
    const std::optional<std::string> text = text_to_send(std::move(message));
    if (!text) return;
    g.n.send_reliable(0, "/pm " + recipient + " " + *text, 1);
  } catch (const std::exception& error) {
    std::cerr << "private message: not sent: " << error.what() << "\n";
  } catch (...) {
    // This thread is nobody's to unwind: whatever it meets ends it alone.
    std::cerr << "private message: not sent\n";
  }
}

void friendpm() {
  if (!housekeeping_kept_keys()) return;
  if (key_pressed(SDLK_SPACE)) {
    if (const auto name = focused_friend()) {
      clipboard_copy_text(*name);
      speak(*name + " copied");
    }
  }
  if (!(key_pressed(SDLK_RETURN) || key_pressed(SDLK_KP_ENTER))) return;
  const std::optional<std::string> name = focused_friend();
  if (!name) return;
  if (shift_is_down()) {
    send_request("friendstats " + *name);
    g.pcleartimer.restart();
    // An empty list closes the menu; the server answers with the statistics.
    gm.m.items.clear();
    gm.m.first_letters.clear();
    return;
  }
  send_request("is_typing " + *name);
  const std::string text = get_input("Type the private message you would like to send to " + *name + ".");
  if (!text.empty()) {
    // The name and text are the thread's own copies: whatever the menu
    // does next, the message goes to the friend focused now.
    std::thread(send_private_message, text, *name).detach();
  } else {
    send_request("is_not_typing " + *name);
  }
  process_events();
  // The prompt was heard last: the menu says what it is and where the
  // player stands before the next key.
  gm.m.say_again = true;
}
