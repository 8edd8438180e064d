#pragma once

// Turns the input events of the latest pump (lastevents) into the mouse
// state: button held and went-down flags (left and right on g, middle in
// gm), wheel flags and the pointer movement since the previous update.
// The world update calls it while mouse control is on.
void mouse_update();
// Takes the pointer where it rests now as the starting point, with no
// movement: a new frame loop must not read the pointer's travel since the
// last one (or its distance from the window's corner, on the first) as a
// turn.
void mouse_rest();

// The game's mouse queries number the buttons 0 left, 1 right, 2 middle
// (the input pump's own queries use SDL's numbering), hence their own
// namespace. Any other number gives false.
namespace kalvora {
bool mouse_down(int button);
bool mouse_pressed(int button);
}  // namespace kalvora
