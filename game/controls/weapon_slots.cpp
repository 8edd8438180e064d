/*
 * Puts weapons into the two hands from the number keys and stores the first hand's weapon on a
 * quick slot. Key 1 is handled apart: it appends the fists or feet to a hand's list directly,
 * while the slot keys go through the draw functions of the hands. In g.w and g.w2 the value 0
 * stands for a resting hand, so each unequip request here goes with a reset to 0.
 */
#include "game/controls/weapon_slots.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "game/controls/hands.h"
#include "game/controls/modifiers.h"
#include "game/game_module.h"
#include "game/request_text.h"
#include "game/world/inventory.h"
#include "globals/globals.h"

namespace {

bool map_name_has(const char* part) { return g.mapname.find(part) != std::string::npos; }

// The tests both key-1 draws make besides their keys: at least 50 ms since
// the last of them, and a map and a state where drawing is allowed.
bool key_one_draw_allowed() {
  return g.weapondrawtimer.elapsed() >= 50 && !g.getknife && g.mapname != "lobby" && !g.zombie && !g.reloading &&
         !g.drawing && !map_name_has("one_shot_one_kill");
}

// The fists or the feet; a "minecraft" map asks for the stick instead, while
// the hand records what the key names.
void key_one_draw(bool second_hand) {
  // Both hands share this timer, so drawing the fists also holds back the feet for 50 ms, and the
  // other way round.
  g.weapondrawtimer.restart();
  const std::string name = second_hand ? "feet" : "punch";
  speak(name);
  send_request(std::string(second_hand ? "draw2 " : "draw ") + (map_name_has("minecraft") ? "stick" : name));
  auto& hand = second_hand ? g.weapons2 : g.weapons;
  // The index must follow the new last entry: with three names in the list before, this one lands
  // at index 3.
  hand.push_back(name);
  (second_hand ? g.w2 : g.w) = static_cast<int>(hand.size()) - 1;
}

bool in_cannotdraw(const std::string* weapon) {
  return weapon && std::find(gm.cannotdraw.begin(), gm.cannotdraw.end(), *weapon) != gm.cannotdraw.end();
}

// A quick slot's weapon into one hand. The other hand is emptied when it
// holds the same weapon afterwards.
frame_step slot_draw(const std::string& weapon, bool second_hand) {
  if (weapon.empty()) return frame_step::go_on;
  // While g.candraw is off, the weapon in the other hand decides, not the one asked for. A null
  // pointer from the hand counts as not listed.
  if (!g.candraw && in_cannotdraw(second_hand ? first_hand_weapon() : second_hand_weapon()))
    return frame_step::end_frame;
  if (second_hand ? second_hand_holds(weapon) : first_hand_holds(weapon)) {
    speak("You already draw this weapon.");
    return frame_step::go_on;
  }
  if (get_item_count(weapon) <= 0) return frame_step::go_on;
  if (second_hand) {
    second_hand_draw(weapon);
    // Asked only after the draw, because the draw function decides what the hand ends up holding.
    if (first_hand_holds(weapon)) {
      send_request("unequip");
      g.w = 0;
    }
  } else {
    first_hand_draw(weapon);
    if (second_hand_holds(weapon)) {
      send_request("unequip2");
      g.w2 = 0;
    }
  }
  return frame_step::go_on;
}

frame_step slot_keys(bool second_hand) {
  for (const quick_slot& q : quick_slots()) {
    // Only a refusal stops the loop. Two number keys pressed in the same frame are both handled,
    // in the order of the quick slots.
    if (key_pressed(q.key) && slot_draw(*q.slot, second_hand) == frame_step::end_frame) return frame_step::end_frame;
  }
  return frame_step::go_on;
}

}  // namespace

frame_step punch_key(frame_closure_ref) {
  if (!alt_is_down() && !shift_is_down() && g.can_move && key_pressed(SDLK_1) && key_one_draw_allowed() &&
      !g.sitting)
    key_one_draw(false);
  return frame_step::go_on;
}

frame_step shift_one(frame_closure_ref) {
  if (!key_pressed(SDLK_1) || !shift_is_down()) return frame_step::go_on;
  if (alt_is_down()) {
    // Alt makes this a toggle: with g.w2 at 3 the first press rests the hand, and the next one
    // finds 0 and draws the feet if drawing is allowed.
    if (g.w2 != 0) {
      send_request("unequip2");
      g.w2 = 0;
    } else if (g.can_move && key_one_draw_allowed()) {
      key_one_draw(true);
    }
  }
  if (!alt_is_down() && !g.zombie) {
    send_request("unequip");
    g.w = 0;
  }
  return frame_step::end_frame;
}

frame_step feet_key(frame_closure_ref) {
  if (alt_is_down() && shift_is_down() && g.can_move && key_pressed(SDLK_1) && key_one_draw_allowed() && !g.sitting)
    key_one_draw(true);
  return frame_step::go_on;
}

frame_step first_hand_slots(frame_closure_ref) {
  if (!draw_guards() || shift_is_down() || alt_is_down()) return frame_step::go_on;
  return slot_keys(false);
}

frame_step second_hand_slots(frame_closure_ref) {
  if (!draw_guards() || !shift_is_down() || !alt_is_down()) return frame_step::go_on;
  return slot_keys(true);
}

frame_step store_slots(frame_closure_ref) {
  if (g.sitting || g.mapname == "lobby" || !shift_is_down() || alt_is_down() || !g.can_move) return frame_step::go_on;
  const std::string* weapon = first_hand_weapon();
  if (!weapon || weapon->empty() || *weapon == "punch" || *weapon == "dummy") return frame_step::go_on;
  for (const quick_slot& q : quick_slots()) {
    // The loop runs on after a match, so each number key pressed in this frame receives the
    // weapon.
    if (!key_pressed(q.key)) continue;
    *q.slot = *weapon;
    speak(*weapon + " set on this number");
    g.p.play_stationary("fwhisper.wav", false);
  }
  return frame_step::go_on;
}
