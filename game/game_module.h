#pragma once

#include <string>
#include <vector>

#include "engine/sound/sound_pool.h"
#include "engine/timer/timer.h"
#include "menu/frontend_menu.h"

// The game module's own state, kept beside the shared state g: what only
// the game module's code reads and writes. One object, `gm`, lives for the
// whole process; it is built when the game module is loaded, so its timers
// count from then.
struct game_module {
  // The one menu object that every menu of the game module resets and
  // refills (start-up menus, choosers, server menus).
  frontend::menu m;

  // True when running as the packaged program, false in a development run.
  bool compiled = false;

  // Weapon names for weapon cycling and the inventory menu ("gunlist"
  // replaces them), and the weapons the second hand may not draw.
  std::vector<std::string> guns;
  std::vector<std::string> cannotdraw;

  // The looping sounds of an open parachute and of a fall without one,
  // on g.p; empty while none plays. The server's messages start and clear
  // them; a landing stops their sounds.
  pool_item parachute_sound;
  pool_item falling_sound;

  // The category g.invpos belongs to: the one last stepped in. A new
  // category starts at its first (or, stepping back, its last) item.
  std::string cycled_category;

  // Mouse state kept by mouse_update(). The left and right buttons live on
  // g (other modules read them); the middle button, the wheel and the
  // pointer movement belong to the game module alone.
  int MOUSE_X = 0;  // pointer movement since the previous update, pixels
  int MOUSE_Y = 0;
  int MOUSE_Xreal = 0;  // pointer position read by the last update
  int MOUSE_Yreal = 0;
  int OLD_MOUSE_X = 0;  // pointer position read by the update before it
  int OLD_MOUSE_Y = 0;
  bool scrollup = false;  // the wheel turned up among the last update's events
  bool scrolldown = false;
  bool middle_button_down = false;
  bool middle_button_pressed = false;

  // Timers, in the order the module makes them.
  timer windowchecktimer;   // focus-mute check, every 500 ms
  timer weaponswitchtimer;  // weapon cycling with the controller hat
  timer turntimer;          // turning with a controller axis
  timer mousetimer;         // mouse step of the world update
  timer msoundtimer;        // once-a-second clean-up of the world update
  timer tilechecktimer;     // wall-tile check, every 1000 ms
  timer ctimer;             // left Control key
  timer ctimer2;            // right Control key
  timer turnsoundtimer;     // weapon-turn sound
  timer rainfadeintimer;    // rain volume steps
  timer bikehorntimer;      // bike horn
  timer altimer;            // voice sources and zone effects, every 1000 ms
  timer autotracktimer;     // automatic tracking
  timer biketimer;          // bike movement
};

extern game_module gm;

// Destroys gm and builds it afresh with its start values (its sounds go
// with it), and clears the map with its doors and ambience sources: the
// fresh start each test of a program needs. Called while the shared state
// still stands (the map's sources play on g.p); without it only gm is
// rebuilt. Nothing may use gm meanwhile.
void reset_game_module();
