#pragma once

// A menu test drives `run` frame by frame: the script's callback pushes one
// step's key events per frame, so they arrive in the next pump exactly as
// a player's keys would.

#include <SDL.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "tests/support/sdl_input.h"
#include "tests/support/speech_log.h"

namespace menutest {

// One frame of a script: keys pressed and released in that frame, and an
// action run before they are pushed.
struct step {
  std::vector<SDL_Keycode> keys;
  std::function<void(sorvel::menu&)> action;
  Uint16 mod = KMOD_NONE;
};

step keys(std::vector<SDL_Keycode> k);
step shifted(SDL_Keycode k);
step act(std::function<void(sorvel::menu&)> a);
// A frame in which nothing happens.
step idle();

// Installs the script as the menu's per-frame callback. When the script
// runs out, Escape is pushed, so a test never hangs.
void script(sorvel::menu& m, std::vector<step> steps);

// Sets up what every menu test needs: SDL with the dummy drivers, the
// shared state, and a speech log.
class menu_env {
 public:
  menu_env();
  ~menu_env();
  testsupport::speech_log speech;

 private:
  testsupport::sdl_session sdl_;
};

}  // namespace menutest
