/*
 * Answers whether Alt or Control is held by asking the input engine's key_down on each call;
 * nothing is remembered here.
 */
#include "game/controls/modifiers.h"

#include <SDL.h>

#include "engine/input/events.h"

bool alt_is_down() { return key_down(SDLK_LALT) || key_down(SDLK_RALT); }

bool altdown() { return alt_is_down(); }

bool control_is_down() { return key_down(SDLK_LCTRL) || key_down(SDLK_RCTRL); }

bool left_control_is_down() { return key_down(SDLK_LCTRL); }

bool right_control_is_down() { return key_down(SDLK_RCTRL); }
