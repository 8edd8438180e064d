#include "game/startup/module_load.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "engine/input/events.h"
#include "engine/speech/input.h"
#include "engine/util/file_directories.h"
#include "game/controls/mouse.h"
#include "game/game_module.h"
#include "game/menus/server_menu.h"
#include "game/menus/settings_menu.h"
#include "game/netmsg/netloop.h"
#include "game/startup/catalogues.h"
#include "game/startup/error_hook.h"
#include "game/startup/leaving.h"
#include "game/startup/match_entry.h"
#include "game/startup/match_reset.h"
#include "game/startup/preferences.h"
#include "game/startup/voice_setup.h"
#include "game/toolkit/toolkit_start.h"
#include "game/voice/capture_restart.h"
#include "game/world/jump_and_fall.h"
#include "game/world/mainloop.h"
#include "game/world/map_access.h"
#include "game/world/players.h"
#include "game/world/rain.h"
#include "globals/globals.h"
#include "menu/settings_menu.h"
#include "net/login.h"

namespace fs = std::filesystem;

namespace {

std::string program_folder_path;

// The folder this module's file was loaded from (as the loader found it, so
// through a link it is the link's folder); empty when it cannot be told.
fs::path module_folder() {
  Dl_info info{};
  std::error_code ec;
  if (dladdr(reinterpret_cast<void*>(&module_folder), &info) && info.dli_fname)
    return fs::absolute(info.dli_fname, ec).parent_path();
  return {};
}

// The packaged program runs from its own folder; a development run from the
// folder that holds this module's file (the build's output folder).
std::string find_program_folder(bool packaged) {
  std::error_code ec;
  if (packaged) {
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path().string();
  }
  const fs::path folder = module_folder();
  return folder.empty() ? fs::current_path().string() : folder.string();
}

// The toolkit's module sits beside this one wherever this one is found (the
// build's output folder, a program folder of links, an installation).
wxApp* start_toolkit_module() {
  const fs::path folder = module_folder();
  const std::string file = folder.empty() ? toolkit_module_file : (folder / toolkit_module_file).string();
  // Never closed: the toolkit cannot be unloaded once started.
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module) {
    // dlerror names the file and why it could not be loaded.
    std::cerr << "window toolkit: cannot load its module: " << dlerror() << "\n";
    return nullptr;
  }
  auto start = reinterpret_cast<decltype(&kalvora_toolkit_start)>(dlsym(module, toolkit_start_symbol));
  if (!start) {
    std::cerr << "window toolkit: " << file << " does not offer " << toolkit_start_symbol << "\n";
    return nullptr;
  }
  return start();
}

// An update leaves the previous program behind under this name; it may
// still be held open for a moment, so a few tries are made.
void remove_update_leftover() {
  constexpr int attempts = 5;
  for (int i = 0; i < attempts && file_exists("kalvora1"); ++i) {
    if (!file_delete("kalvora1")) usleep(20000);
  }
}

void remove_module_leftovers() {
  for (const std::string& entry : g.pyds) {
    const std::string leftover = entry + ".1";
    if (file_exists(leftover) && !file_delete(leftover)) continue;
    const std::string internal = "_internal/" + leftover;
    if (file_exists(internal)) file_delete(internal);
  }
}

}  // namespace

// The mouse state, the server-menu stack, oldfacing and the module's
// timers already hold their load-time values: the shared state and the
// module state are built with them.
void publish_operations() {
  g.game = [](bool d) { game(d); };
  g.writeprefs = writeprefs;
  g.netloop = [](bool events, bool request) { netloop(events, request); };
  g.reset = [](bool resetpool) { reset(resetpool); };
  g.mainloop = mainloop;
  // A prompt opened during a match runs the match as an open menu does.
  set_prompt_frame([] {
    if (g.inthegame) mainloop();
  });
  g.mouse_update = mouse_update;
  g.fallloop = fallloop;
  g.fallcheck = fallcheck;
  g.fallingloop = fallingloop;
  g.serverside_menu = serverside_menu;
  g.reinit_voicechat = reinit_voicechat;
  frontend::option_menu() = settings_menu;
  g.get_rain_sound = get_rain_sound;
  g.get_rain_sound_camera = get_rain_sound_camera;
  // The map's area lookups and the listener the voices are placed for.
  install_map_lookups();
  install_voice_listener();
}

bool swap_waiting_sound_pack() {
  if (!file_exists("sounds1.dat")) return false;
  std::string error;
  if (move_waiting_file("sounds1.dat", "sounds.dat", error)) return true;
  std::cerr << "sound pack: " << error << "\n";
  return false;
}

const std::string& script_dir() { return program_folder_path; }

wxApp* toolkit_application() {
  // Made on first need, not at load: loading and starting the toolkit is
  // about half the time of a start, and most runs never open one of its
  // dialogs.
  static bool tried = false;
  if (tried) return g.app;
  tried = true;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
  g.app = start_toolkit_module();
  return g.app;
}

void kalvora_load(const std::optional<std::string>& program_folder, bool packaged) {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;

  program_folder_path = program_folder ? *program_folder : find_program_folder(packaged);
  fs::current_path(program_folder_path);
  swap_waiting_sound_pack();
  remove_update_leftover();
  build_catalogues();
  build_globals();
  remove_module_leftovers();
  net::load();
  // After the steps that can fail: a failure is shown in a box made by a
  // forked child, which must not inherit a thread busy inside the library.
  start_capture_library_in_background();
  gm.compiled = packaged;
  install_exception_hook();
  publish_operations();
  end_on_window_close_before_settings();
}

int kalvora::random(int a, int b) {
  static std::mt19937 engine{std::random_device{}()};
  if (a > b) std::swap(a, b);
  return std::uniform_int_distribution<int>(a, b)(engine);
}
