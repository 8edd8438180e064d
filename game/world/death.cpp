#include "game/world/death.h"

#include <iostream>

#include "engine/input/events.h"
#include "engine/sound/theta.h"
#include "engine/speech/speech.h"
#include "game/game_module.h"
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

void put_listeners_at_player() {
  g.distpool.update_listener_3d(g.me.x, g.me.y, g.me.z, calculate_theta(g.facing));
  g.p.update_listener_3d(g.me.x, g.me.y, g.me.z, calculate_theta(g.facing));
}

}  // namespace

void death() {
  if (dying) {
    // The server's caller restarted the wait already; the menu to come (or
    // open now) answers this death too.
    std::cerr << "death: already answering a death; no second menu\n";
    return;
  }
  dying_guard guard;
  g.cannotexit = false;
  g.p.play_stationary("misc331.ogg", false);
  g.p.play_stationary("misc333.ogg", false);
  g.p.play_stationary("misc334.ogg", false);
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
