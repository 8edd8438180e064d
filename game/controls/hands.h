#pragma once

#include <string>

// The two hands. Each list keeps every weapon drawn into its hand; the
// current one is the entry at the hand's index (-1 for the last). A list
// without that entry (an empty one) holds no weapon: nullptr.
const std::string* first_hand_weapon();
const std::string* second_hand_weapon();

// The current weapon is `name` (never true for an empty hand).
bool first_hand_holds(const std::string& name);
bool second_hand_holds(const std::string& name);

// Drawing is allowed at all: not seated, not in the lobby, free to move,
// neither reloading nor drawing, no zombie.
bool draw_guards();

// Draws into a hand: the request, the name spoken, appended to the hand's
// list and made current. The client records the draw at once; it does not
// wait for the server.
void first_hand_draw(const std::string& name);
void second_hand_draw(const std::string& name);

// The number keys 2..9 and 0 with the settings field of their quick slot,
// in the order the number-key blocks test them.
struct quick_slot {
  int key;
  std::string* slot;
};
const quick_slot (&quick_slots())[9];
