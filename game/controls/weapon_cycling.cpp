#include "game/controls/weapon_cycling.h"

#include <algorithm>
#include <utility>

#include "game/controls/hands.h"
#include "game/controls/joystick_queries.h"
#include "game/game_module.h"
#include "game/world/inventory.h"
#include "globals/globals.h"

namespace {

// A wheel flag, or the hat pushed that way once the switch timer allows.
// A wheel flag is used up here: the frame may end before the mouse update
// that would clear it, and it must not end every later frame as well.
bool asked(bool& wheel_flag, int hat_y) {
  bool by_hat = false;
  if (!wheel_flag) {
    by_hat = g.stick.connected() && g.stick.get_hat(0) == std::pair{0, hat_y} &&
             gm.weaponswitchtimer.elapsed() > 180;
    if (!by_hat) return false;
  }
  if (!(g.mapname != "lobby" && !g.zombie && !g.reloading && !g.drawing && !g.sitting)) return false;
  wheel_flag = false;
  return true;
}

bool exempt(const std::string& name) { return name == "feet" || name == "punch"; }

// From `start` towards the end that `step` moves to: the first weapon the
// inventory holds (the fists and feet need none at the first position).
// -1 when none is left.
long long walk(long long start, int step) {
  const auto size = static_cast<long long>(gm.guns.size());
  long long p = start;
  if (p < 0 || p >= size) return -1;
  if (exempt(gm.guns[p])) return p;
  for (; p >= 0 && p < size; p += step) {
    if (get_item_count(gm.guns[p]) > 0) return p;
  }
  return -1;
}

frame_step cycle(long long start, int step) {
  waitjoyhat();
  gm.weaponswitchtimer.restart();
  const long long p = walk(start, step);
  if (p < 0) return frame_step::end_frame;
  g.ww = static_cast<int>(p);
  first_hand_draw(gm.guns[p]);
  return frame_step::go_on;
}

}  // namespace

frame_step next_weapon(frame_closure_ref) {
  if (!asked(gm.scrolldown, -1)) return frame_step::go_on;
  // ww may be anything the server set; the walk starts no lower than the
  // list's first entry.
  const long long start = std::max<long long>(static_cast<long long>(g.ww) + 1, 0);
  return cycle(start, +1);
}

frame_step previous_weapon(frame_closure_ref) {
  if (!asked(gm.scrollup, 1)) return frame_step::go_on;
  // After a shorter "gunlist" (or a zombie draw) ww may lie beyond the end:
  // the walk then starts from the last entry.
  const auto size = static_cast<long long>(gm.guns.size());
  const long long start = std::min<long long>(static_cast<long long>(g.ww) - 1, size - 1);
  return cycle(start, -1);
}
