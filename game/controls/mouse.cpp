/*
 * Folds the events in g.lastevents and SDL's pointer position into flags and movement on g and gm,
 * which the two queries at the end read back. mouse_update clears the one-update flags and then
 * replays the events, while held flags carry over until a button-up arrives. A second update on
 * the same events would report the same presses again.
 */
#include "game/controls/mouse.h"

#include <SDL.h>

#include "game/game_module.h"
#include "globals/globals.h"

namespace {

// How the input pump reports the buttons and the wheel in lastevents.
constexpr int button_left = 1;
constexpr int button_middle = 2;
constexpr int button_right = 3;
constexpr int wheel_up = 4;
constexpr int wheel_down = 5;

void button_went_down(int button) {
  if (button == wheel_up) {
    gm.scrollup = true;
  } else if (button == wheel_down) {
    gm.scrolldown = true;
  }
  if (button == button_left) {
    g.left_button_down = true;
    g.left_button_pressed = true;
  } else if (button == button_middle) {
    gm.middle_button_down = true;
    gm.middle_button_pressed = true;
  } else if (button == button_right) {
    g.right_button_down = true;
    g.right_button_pressed = true;
  }
}

void button_went_up(int button) {
  if (button == button_left) g.left_button_down = false;
  if (button == button_middle) {
    gm.middle_button_down = false;
  } else if (button == button_right) {
    g.right_button_down = false;
  }
}

}  // namespace

void mouse_rest() {
  // With old and current position equal, the next mouse_update measures from here: resting at 400
  // and moving to 410 gives MOUSE_X 10.
  SDL_GetMouseState(&gm.MOUSE_Xreal, &gm.MOUSE_Yreal);
  gm.OLD_MOUSE_X = gm.MOUSE_Xreal;
  gm.OLD_MOUSE_Y = gm.MOUSE_Yreal;
  gm.MOUSE_X = 0;
  gm.MOUSE_Y = 0;
}

void mouse_update() {
  gm.scrollup = false;
  gm.scrolldown = false;
  // The last position must be saved before SDL overwrites it, or the movement would always come
  // out as 0.
  gm.OLD_MOUSE_X = gm.MOUSE_Xreal;
  gm.OLD_MOUSE_Y = gm.MOUSE_Yreal;
  SDL_GetMouseState(&gm.MOUSE_Xreal, &gm.MOUSE_Yreal);
  gm.MOUSE_X = gm.MOUSE_Xreal - gm.OLD_MOUSE_X;
  gm.MOUSE_Y = gm.MOUSE_Yreal - gm.OLD_MOUSE_Y;
  g.left_button_pressed = false;
  gm.middle_button_pressed = false;
  g.right_button_pressed = false;
  // In order, so a click within one frame ends held false and pressed true.
  for (const SDL_Event& event : g.lastevents) {
    if (event.type == SDL_MOUSEBUTTONDOWN) {
      button_went_down(event.button.button);
    } else if (event.type == SDL_MOUSEBUTTONUP) {
      button_went_up(event.button.button);
    }
  }
}

namespace kalvora {

bool mouse_down(int button) {
  switch (button) {
    case 0: return g.left_button_down;
    case 1: return g.right_button_down;
    case 2: return gm.middle_button_down;
    default: return false;
  }
}

// Asking does not use the press up: the flag stays set until the next mouse_update clears it.
bool mouse_pressed(int button) {
  switch (button) {
    case 0: return g.left_button_pressed;
    case 1: return g.right_button_pressed;
    case 2: return gm.middle_button_pressed;
    default: return false;
  }
}

}  // namespace kalvora
