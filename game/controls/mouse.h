#pragma once

// Turns the input events of the latest pump (lastevents) into the mouse
// state: button held and went-down flags (left and right on g, middle in
// gm), wheel flags and the pointer movement since the previous update.
// The world update calls it while mouse control is on.
void mouse_update();

// The game's mouse queries number the buttons 0 left, 1 right, 2 middle
// (the input pump's own queries use SDL's numbering), hence their own
// namespace. Any other number gives false.
namespace kalvora {
bool mouse_down(int button);
bool mouse_pressed(int button);
}  // namespace kalvora
