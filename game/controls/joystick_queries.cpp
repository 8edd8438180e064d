#include "game/controls/joystick_queries.h"

#include "globals/globals.h"

// The controller object always exists; without a device it answers every
// question with false and a centred hat, which is what a missing controller
// must give.

bool joystick_button_pressed(int button) { return g.stick.button_pressed(button); }

bool joystick_button_down(int button) { return g.stick.button_down(button); }

bool joystick_button_released(int button) { return g.stick.button_released(button); }

bool joystick_button_up(int button) { return g.stick.button_up(button); }

int jcontrol_button(const std::string& action) {
  const auto it = g.jcontrols.find(action);
  return it == g.jcontrols.end() ? -1 : it->second;
}
