// The program the player starts: makes sure of the native libraries,
// enters the program folder, puts a waiting sound pack in place, loads the
// components in order and hands over to the game module's start-up.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "engine/sound/quiet_probing.h"
#include "engine/speech/miscellaneous.h"
#include "engine/speech/speech.h"
#include "game/startup/kalvora_main.h"
#include "game/startup/module_load.h"
#include "globals/globals.h"
#include "launcher/startup_steps.h"

namespace {

// A start-up that fails before the game module's error hook exists is
// reported here: spoken (a player who cannot see the terminal hears it), on
// stderr, and in a message box when there is a display.
[[noreturn]] void fail(const std::string& text) {
  const std::string said = "The game cannot start: " + text;
  std::cerr << "kalvora: " << text << "\n";
  speak(said);
  if (!show_error_box(said)) std::cerr << "kalvora: no message box: " << SDL_GetError() << "\n";
  std::exit(1);
}

}  // namespace

int main() {
  // Before any thread: it changes the environment.
  set_sound_library_defaults();
  try {
    std::string error;
    if (!launcher::prepare(launcher::program_folder(), launcher::configured_libraries(), error)) fail(error);
    // The components, in their order; the lower modules need no step of
    // their own, and the game module's load brings in `net` (which brings
    // in `sorvel`).
    build_globals();
    // This is the shipped program: the game module learns so, and its folder.
    kalvora_load(launcher::program_folder().string(), true);
  } catch (const std::exception& failure) {
    fail(failure.what());
  }
  // From here a failure goes to the game module's error hook.
  kalvora::main();
  // Worker threads (voice playback) never end by themselves: end at once.
  std::fflush(nullptr);
  std::_Exit(0);
}
