#include "game/world/mainloop.h"

#include <chrono>

#include "engine/util/buffer.h"
#include "engine/util/file_directories.h"
#include "game/controls/mouse.h"
#include "game/game_module.h"
#include "game/netmsg/map_loading.h"
#include "game/world/jump_and_fall.h"
#include "game/world/moving_sounds.h"
#include "game/world/positions.h"
#include "game/world/sonar.h"
#include "game/world/sources.h"
#include "game/world/tracking.h"
#include "game/world/voice_sources.h"
#include "globals/globals.h"
#include "menu/menu.h"

namespace {

enum class world_step {
  go_on,     // the next step runs
  end_call,  // mainloop returns now
};

// A language file whose language name was empty.
constexpr const char* nameless_language_file = "lang/.lng";

world_step sonar() {
  sonar_step();
  return world_step::go_on;
}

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
    drop_msounds_of_other_maps();
  }
  return world_step::go_on;
}

// Attaching a zone effect ends the call, at most once a second.
world_step voice_sources() {
  return voice_sources_and_zones() ? world_step::end_call : world_step::go_on;
}

// A burst must not drain at the frame rate: while events stay queued the
// poll is repeated, one event a call, until this much of the frame is
// spent; the rest of the frame then runs and the next frame goes on.
constexpr auto network_poll_budget = std::chrono::microseconds(1000);

world_step network_poll() {
  g.netloop();
  if (!g.n.pending() || map_load_pending()) return world_step::go_on;
  const auto until = std::chrono::steady_clock::now() + network_poll_budget;
  do {
    g.netloop();
  } while (g.n.pending() && !map_load_pending() && std::chrono::steady_clock::now() < until);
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

// The fall check of the position watch and the jump and fall steps test
// tiles at mr, so it takes the place the player stands on now, before the
// watch runs: a step onto a hole falls in the frame of the step, and a step
// back onto firm ground never tests the hole it left. z stays theirs.
world_step position_for_tile_tests() {
  g.mr.x = g.me.x;
  g.mr.y = g.me.y;
  return world_step::go_on;
}

world_step ambience_step() {
  sourcecheckloop();
  return world_step::go_on;
}

world_step position_watch() {
  positions();
  return world_step::go_on;
}

world_step step_interval() {
  g.movetime = g.jumping ? g.airtime : g.walktime;
  return world_step::go_on;
}

world_step tracking() {
  tracking_beeps();
  return world_step::go_on;
}

world_step jump_and_fall() {
  fallloop();
  fallingloop();
  return world_step::go_on;
}

// The steps of one call, in the order they run. A step whose gate does not
// hold skips only itself. Steps of the world that other parts of the game
// bring are listed in their places.
constexpr world_step (*world_steps[])() = {
    sonar,
    end_weapon_draw,
    mouse_step,
    once_a_second_cleanup,
    voice_sources,
    network_poll,
    focus_muting,
    ambience_step,
    position_for_tile_tests,
    position_watch,
    step_interval,
    tracking,
    jump_and_fall,
};

}  // namespace

void mainloop() {
  for (auto step : world_steps) {
    if (step() == world_step::end_call) return;
  }
}
