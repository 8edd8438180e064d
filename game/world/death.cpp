#include "game/world/death.h"

#include <cstdint>

#include "engine/input/events.h"
#include "engine/sound/theta.h"
#include "engine/speech/speech.h"
#include "game/game_module.h"
#include "game/menus/menu_depth.h"
#include "game/request_text.h"
#include "game/world/mainloop.h"
#include "game/world/sources.h"
#include "globals/globals.h"

namespace {

constexpr std::int64_t wait_ms = 3500;

bool dying = false;

struct dying_guard {
  dying_guard() { dying = true; }
  ~dying_guard() { dying = false; }
  dying_guard(const dying_guard&) = delete;
  dying_guard& operator=(const dying_guard&) = delete;
};

void play_dying_sounds() {
  g.p.play_stationary("misc331.ogg", false);
  g.p.play_stationary("misc333.ogg", false);
  g.p.play_stationary("misc334.ogg", false);
}

void put_listeners_at_player() {
  g.distpool.update_listener_3d(g.me.x, g.me.y, g.me.z, calculate_theta(g.facing));
  g.p.update_listener_3d(g.me.x, g.me.y, g.me.z, calculate_theta(g.facing));
}

}  // namespace

void death() {
  if (dying) {
    // The player hears this death too, and a wait still under way starts
    // again from it; the menu to come (or open now) answers both deaths.
    play_dying_sounds();
    g.loldietimer.restart();
    return;
  }
  // The death menu runs on the shared menu object like any other menu of
  // the match, also while the sequence waits: a menu it runs inside (the
  // inventory) must not take its entries. It opens however deep the menus
  // around it are (only one death runs at a time), and the menus a server
  // opens inside it still meet the bound.
  const menu_depth depth("death menu", menu_bound::beyond);
  dying_guard guard;
  g.cannotexit = false;
  play_dying_sounds();
  pause_all_sources();
  g.loldietimer.restart();
  do {
    process_events();
    mainloop();
  } while (g.loldietimer.elapsed() < wait_ms);

  frontend::menu& m = gm.m;
  m.reset(true);
  m.allow_escape = false;
  m.callback2 = mainloop;
  m.add_item_tts("Watch the match", "watch");
  m.add_item_tts("Go back to lobby", "lobby");
  const int choice = m.run("Select an option", true);
  if (choice == 0 || m.get_item_name(choice) == "lobby") {
    speak("Respawning");
    send_request("regenerate2");
  } else {
    speak("Watching the match");
    send_request("regenerate");
  }
  resume_all_sources();
  g.aim = 0;
  send_request(request_text("aim", g.aim));
  put_listeners_at_player();
}
