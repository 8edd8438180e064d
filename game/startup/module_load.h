#pragma once

#include <optional>
#include <string>

// The game module's load: run once per process, by the launcher, after the
// shared state is built and before kalvora::main. It makes the program's
// folder the working directory, puts a waiting sound pack in place, removes
// the leftovers of an update, builds the catalogues, starts audio capture,
// loads the login module, installs the exception hook and publishes the
// game's operations on g. A second call does nothing.
//
// `program_folder` overrides the folder found from the running program
// (tests give a temporary folder). `packaged` is true when the shipped
// program (the launcher) loads the module: the single-instance check then
// runs and the folder is the program's own.
void kalvora_load(const std::optional<std::string>& program_folder = std::nullopt, bool packaged = false);

// Stores the game's operations on g (g.netloop, g.reset, g.writeprefs ...)
// and the map lookups and voice listener they use. The load does it; a g
// destroyed and built again (reset_globals) needs it once more.
void publish_operations();

// The window toolkit's application object (also in g.app), made on the
// first call: the support-ticket dialogs need it. The toolkit's module is
// loaded then, from the folder of the game module. nullptr without a display
// or when the module cannot be loaded or started (with the reason on
// stderr); those dialogs then say they cannot open.
class wxApp;
wxApp* toolkit_application();

// The folder made the working directory by the load.
const std::string& script_dir();

// Puts a waiting "sounds1.dat" in place of "sounds.dat" in the working
// directory with one rename, so a failure can never leave the program
// without a pack. True when a pack was put in place.
bool swap_waiting_sound_pack();

namespace kalvora {
// A whole number from a to b, both included, each equally likely.
int random(int a, int b);
}  // namespace kalvora
