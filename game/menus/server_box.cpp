#include "game/menus/server_box.h"

#include "engine/speech/input.h"
#include "game/menus/server_menu_stack.h"
#include "game/request_text.h"
#include "globals/globals.h"

void serverbox(double /*mode*/, double /*maxlength*/, double /*autosend*/, double /*keypresses*/,
               const std::string& sendtext, const std::string& text) {
  const std::string answer = get_input(text);
  // The half second after which play forgets the menu stack counts from
  // the moment the box closed.
  g.pcleartimer.restart();
  if (!answer.empty()) {
    send_request(sendtext + " " + answer);
    return;
  }
  reopen_server_menu(false);
}
