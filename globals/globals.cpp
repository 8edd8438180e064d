#include "globals/globals.h"

#include <mutex>
#include <new>

#include "engine/input/events.h"
#include "engine/speech/miscellaneous.h"
#include "engine/speech/speech.h"
#include "engine/util/config.h"
#include "engine/sound/audio.h"
#include "engine/util/constants.h"

namespace {

// Storage for the record. Its constexpr constructor leaves the record
// unbuilt, so the storage (and the reference g bound to it) is ready as soon
// as the library is loaded, before any static initialiser runs; the record
// itself is built by build_globals(). The empty destructor keeps the record
// alive until the process is gone.
union record_storage {
  constexpr record_storage() : none() {}
  ~record_storage() {}
  char none;
  globals_t record;
};

constinit record_storage storage;
std::atomic<bool> built{false};

// The compiled modules, each followed by the build's platform tag and the
// extension of a loadable module.
std::vector<std::string> module_files() {
  static const char* const names[] = {
      "kalvora",       "ticket_dialogs",
      "joystick",      "internet",
      "audio",         "buffer",
      "cid",           "constants",
      "dlg",           "dlgplay",
      "door",          "downloader",
      "events",        "file_directories",
      "globals",       "inventory",
      "key_hold",      "map",
      "menu",          "sorvel",
      "Miscellaneous", "net",
      "network",       "oal",
      "pack_file",     "player",
      "rotation",      "savedata",
      "security",      "sound",
      "sound_pool",    "sound_positioning",
      "source",        "speech",
      "timer",         "translation",
      "updater",       "variable_management",
      "vector",        "input",
      "sign",          "moving_sound_client_handler",
  };
  std::vector<std::string> files;
  for (const char* name : names) files.push_back(std::string(name) + "." KALVORA_PLATFORM_TAG ".so");
  return files;
}

// One-shot sounds placed in 3-D that play at once in each pool of world
// sounds. A busy match sends far more shots and steps than anyone can tell
// apart; past this many the farthest give way, and the sounds playing stay
// within the voices OpenAL Soft makes at start (256, 33 KB each in 1.19),
// so a burst never has it grow its voice table (hundreds of megabytes
// cleared while every start waits) nor search thousands of voices on each
// start.
constexpr std::size_t world_one_shots = 64;

// The world's looping sounds (ambiences, point sources, moving sounds) that
// hold real sources at once: half the layer's budget, so that one-shots,
// the menus' and interface sounds and the players' voices always find one.
constexpr std::size_t world_loops = sound_source_budget / 2;

}  // namespace

constinit globals_t& g = storage.record;

globals_t::globals_t()
    : langkey(config_value("KALVORA_LANG_KEY")),
      pyds(module_files()),
      lastevents(::lastevents()),
      current_scancode(::current_scancode()),
      last_spoken_text(&::last_spoken_text),
      ka(SDLK_a, 200, 80),
      kd(SDLK_d, 200, 80),
      kw(SDLK_w, 200, 80),
      ks(SDLK_s, 200, 80),
      kleft(SDLK_LEFT, 200, 80),
      kright(SDLK_RIGHT, 200, 80),
      kup(SDLK_UP, 200, 80),
      kdown(SDLK_DOWN, 200, 80),
      kpgup(SDLK_PAGEUP, 200, 80),
      kpgdn(SDLK_PAGEDOWN, 200, 80),
      kp9(SDLK_KP_9, 200, 80),
      kp7(SDLK_KP_7, 200, 80),
      screen(&::game_screen),
      sd(DIRECTORY_APPDATA() + "/brellworks/kalvora/settings.dat"),
      delay(&::delay) {
  // The buffer module works on the record's list and current index.
  buffer_attach(buffers, bufferpos);
  p.max_one_shots_3d = world_one_shots;
  distpool.max_one_shots_3d = world_one_shots;
  p.max_real_loops = world_loops;
}

globals_t::~globals_t() = default;

namespace {
std::mutex building;
}  // namespace

globals_t& build_globals() {
  std::lock_guard lock(building);
  if (!built.load()) {
    ::new (static_cast<void*>(&storage.record)) globals_t();
    built.store(true);
    // An idle frame sleeps until input or a server message arrives.
    g.n.on_arrival(wake_frame);
    set_frame_busy_check([] { return g.n.pending(); });
  }
  return g;
}

void reset_globals() {
  std::lock_guard lock(building);
  if (!built.load()) return;
  set_frame_busy_check(nullptr);
  built.store(false);
  storage.record.~globals_t();
}

bool globals_built() { return built.load(); }
