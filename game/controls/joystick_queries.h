#pragma once

#include <string>

#include "menu/menu.h"

// Controller questions of the in-game controls. Without a controller
// object (g.stick empty) every button question is false. Button numbers
// come from g.jcontrols (-1 for an action without a button) and go to the
// controller unchanged.
bool joystick_button_pressed(int button);
// The controller button of an action in g.jcontrols, -1 for an action
// without one.
int jcontrol_button(const std::string& action);
bool joystick_button_down(int button);
bool joystick_button_released(int button);
bool joystick_button_up(int button);

// Holds the frame thread, pumping input events, until hat 0 of the
// controller is centred, so that one push of the hat is not read twice.
// Returns at once without a controller; runs no world update meanwhile.
// The audio menu waits the same way.
using sorvel::waitjoyhat;
