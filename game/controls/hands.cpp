/*
 * Keeps track of which weapon each hand holds, as a list and an index for each hand in g. Drawing
 * appends to the list and moves the index to the new entry, and the lookups read that entry back,
 * so weapon tests and shots follow a draw at once.
 */
#include "game/controls/hands.h"

#include <SDL.h>

#include "engine/speech/speech.h"
#include "game/request_text.h"
#include "globals/globals.h"

namespace {

void draw_into(std::vector<std::string>& hand, int& index, const std::string& keyword, const std::string& name) {
  send_request(keyword + " " + name);
  speak(name);
  hand.push_back(name);
  // The new entry is the last one: a list that grows from 3 to 4 weapons gives index 3.
  index = static_cast<int>(hand.size()) - 1;
}

}  // namespace

// The pointer leads into the list, and a later draw may move its entries, so use it before drawing
// again.
const std::string* first_hand_weapon() { return item_at(g.weapons, g.w); }

const std::string* second_hand_weapon() { return item_at(g.weapons2, g.w2); }

bool first_hand_holds(const std::string& name) {
  const std::string* weapon = first_hand_weapon();
  return weapon && *weapon == name;
}

bool second_hand_holds(const std::string& name) {
  const std::string* weapon = second_hand_weapon();
  return weapon && *weapon == name;
}

bool draw_guards() {
  return !g.sitting && g.mapname != "lobby" && g.can_move && !g.reloading && !g.drawing && !g.zombie;
}

void first_hand_draw(const std::string& name) { draw_into(g.weapons, g.w, "draw", name); }

void second_hand_draw(const std::string& name) { draw_into(g.weapons2, g.w2, "draw2", name); }

// Built once and returned as a reference to an array of nine, so callers can loop over it
// directly. The rows point at the settings fields, so a changed slot is seen without rebuilding
// the table.
const quick_slot (&quick_slots())[9] {
  static const quick_slot slots[9] = {
      {SDLK_2, &g.focus2}, {SDLK_3, &g.focus3}, {SDLK_4, &g.focus4}, {SDLK_5, &g.focus5}, {SDLK_6, &g.focus6},
      {SDLK_7, &g.focus7}, {SDLK_8, &g.focus8}, {SDLK_9, &g.focus9}, {SDLK_0, &g.focus0},
  };
  return slots;
}
