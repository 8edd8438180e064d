#include "game/world/walking.h"

#include <SDL.h>

#include "engine/input/events.h"
#include "globals/globals.h"

namespace {

// The key that walks in a level direction under the layout: the arrows
// with layout 1, W A S D with layout 0, none with any other value.
int level_key(int arrow, int letter) {
  if (g.usesub == 1) return arrow;
  if (g.usesub == 0) return letter;
  return SDLK_UNKNOWN;
}

int key_of_last_step() {
  switch (g.lastdir) {
    case globals_t::Forward: return level_key(SDLK_UP, SDLK_w);
    case globals_t::Backward: return level_key(SDLK_DOWN, SDLK_s);
    case globals_t::Up: return SDLK_PAGEUP;
    case globals_t::Down: return SDLK_PAGEDOWN;
    case globals_t::Left: return level_key(SDLK_LEFT, SDLK_a);
    case globals_t::Right: return level_key(SDLK_RIGHT, SDLK_d);
    default: return SDLK_UNKNOWN;  // no step recorded yet
  }
}

}  // namespace

bool walking() {
  if (g.stopwalktimer.elapsed() < 2000) return true;
  const int key = key_of_last_step();
  return key != SDLK_UNKNOWN && key_down(key);
}
