#include "game/startup/leaving.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/input/events.h"
#include "engine/util/background_writes.h"
#include "engine/util/buffer.h"
#include "engine/speech/speech.h"
#include "game/controls/joystick_queries.h"
#include "game/request_text.h"
#include "game/world/mainloop.h"
#include "globals/globals.h"

namespace {

constexpr const char* leave_question =
    "Are you sure to leave the game, press escape or the left D-pad button of the joystick to "
    "cancel, press enter or the right D-pad button of the joystick to disconnect.";

// How long a leaving client waits for the server to hear the goodbye.
constexpr std::chrono::milliseconds goodbye_limit{1500};

// The refusals hold everywhere but in the lobby.
constexpr const char* lobby = "lobby";

bool hat_at(int x) { return g.stick.connected() && g.stick.get_hat(0) == std::pair{x, 0}; }

bool arrow_pressed() {
  return key_pressed(SDLK_UP) || key_pressed(SDLK_DOWN) || key_pressed(SDLK_LEFT) || key_pressed(SDLK_RIGHT);
}

// Asks until the player answers. Each pass runs the world once, so the
// network, the sound scene and voice go on while the question is open; an
// unwinding to the top level (a lost connection) passes straight through.
void ask_to_leave() {
  speak(leave_question);
  for (;;) {
    process_events();
    const std::uint64_t pump = pump_count();
    mainloop();
    // A menu or dialog that opened inside the world's pass (a server menu,
    // the death menu) was heard last: the question is asked again.
    if (arrow_pressed() || pump_count() != pump) speak(leave_question);
    // Cancel is tested first: Escape and Enter together keep the player in.
    if (key_pressed(SDLK_ESCAPE) || hat_at(-1)) {
      waitjoyhat();
      speak("canceled");
      return;
    }
    if (key_pressed(SDLK_RETURN) || key_pressed(SDLK_KP_ENTER) || hat_at(1)) {
      waitjoyhat();
      speak("exiting...");
      send_request("close");
      g.x = true;
      g.xtimer.restart();
      return;
    }
  }
}

}  // namespace

void exitfunction() {
  if (g.inve) {
    send_request("outmotor");
    return;
  }
  if (!g.watching.empty()) {
    g.should_watch = false;
    send_request("matchwatchstop");
    g.aim = 0;
    return;
  }
  if (g.died) return;
  if (g.mapname != lobby && g.cannotexit) {
    speak("You have to wait 1 minutes to be able to exit after hit");
    return;
  }
  if (g.mapname != lobby && g.near2) {
    speak("You cannot exit because someone near you");
    return;
  }
  ask_to_leave();
}

void leave_server() { g.n.leave(goodbye_limit); }

void end_on_window_close_before_settings() {
  set_quit_handler([] {
    std::fflush(nullptr);
    std::_Exit(0);
  });
}

void end_on_window_close() {
  set_quit_handler([] {
    if (g.connected) send_request("close");
    leave_server();
    if (g.writeprefs) g.writeprefs();
    buffers_save_now();
    finish_file_writes();
    std::fflush(nullptr);
    std::_Exit(0);
  });
}
