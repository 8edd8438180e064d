#include "game/world/mainloop.h"

#include "engine/util/buffer.h"
#include "engine/util/file_directories.h"
#include "game/controls/mouse.h"
#include "game/game_module.h"
#include "globals/globals.h"
#include "menu/menu.h"

namespace {

enum class world_step {
  go_on,     // the next step runs
  end_call,  // mainloop returns now
};

// A language file whose language name was empty.
constexpr const char* nameless_language_file = "lang/.lng";

world_step end_weapon_draw() {
  if (g.drawing && g.drawtimer.elapsed() > g.drawtime) g.drawing = false;
  return world_step::go_on;
}

// The threshold is 0: while mouse control is on the mouse is read on every
// call, so turning follows the pointer frame by frame.
world_step mouse_step() {
  if (g.usemouse == 1 && gm.mousetimer.elapsed() >= 0) {
    mouse_update();
    gm.mousetimer.restart();
  }
  return world_step::go_on;
}

world_step once_a_second_cleanup() {
  if (gm.msoundtimer.elapsed() > 1000) {
    gm.msoundtimer.restart();
    if (file_exists(nameless_language_file)) file_delete(nameless_language_file);
    buffers_save_due();
    // Not built yet: the moving sounds of other maps (their loop destroyed
    // on g.p, the entry dropped; loopint -5 is kept) join here with the
    // moving-sound module.
  }
  return world_step::go_on;
}

world_step network_poll() {
  g.netloop();
  return world_step::go_on;
}

// The same muting the audio menu does while it is open.
world_step focus_muting() {
  if (g.awindow == 1 && gm.windowchecktimer.elapsed() > 500) {
    gm.windowchecktimer.restart();
    sorvel::window_focus_check();
  }
  return world_step::go_on;
}

// The jump and fall steps test tiles at mr; z stays theirs.
world_step position_for_tile_tests() {
  g.mr.x = g.me.x;
  g.mr.y = g.me.y;
  return world_step::go_on;
}

world_step step_interval() {
  g.movetime = g.jumping ? g.airtime : g.walktime;
  return world_step::go_on;
}

// The steps of one call, in the order they run. A step whose gate does not
// hold skips only itself. Steps of the world that other parts of the game
// bring are listed in their places.
constexpr world_step (*world_steps[])() = {
    // Not built yet: sonar (every 200 ms while g.sonar is 1).
    end_weapon_draw,
    mouse_step,
    once_a_second_cleanup,
    // Not built yet: once a second, the other players' voice sources and
    // their reverb, echo and EAX reverb zone effects. Creating an effect
    // ends the call (end_call) right there.
    network_poll,
    focus_muting,
    // Not built yet: the map's ambience sources (sourcecheckloop).
    // Not built yet: positions (listener moves, zone names, fall check).
    position_for_tile_tests,
    step_interval,
    // Not built yet: tracking beeps.
    // Not built yet: jump and fall (g.fallloop, then g.fallingloop).
};

}  // namespace

void mainloop() {
  for (auto step : world_steps) {
    if (step() == world_step::end_call) return;
  }
}
