#include "game/startup/kalvora_main.h"

#include <SDL.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "engine/input/events.h"
#include "engine/sound/audio.h"
#include "engine/sound/sound.h"
#include "engine/speech/dlg.h"
#include "engine/speech/miscellaneous.h"
#include "engine/speech/speech.h"
#include "engine/util/atomic_file.h"
#include "engine/util/background_writes.h"
#include "engine/util/buffer.h"
#include "engine/util/config.h"
#include "engine/util/constants.h"
#include "engine/util/file_directories.h"
#include "engine/util/security.h"
#include "engine/util/updater.h"
#include "game/game_module.h"
#include "game/startup/error_hook.h"
#include "game/startup/first_run.h"
#include "game/startup/keymap.h"
#include "game/startup/leaving.h"
#include "game/startup/motd.h"
#include "game/startup/preferences.h"
#include "game/startup/startup_buffers.h"
#include "game/startup/top_level.h"
#include "game/startup/voice_setup.h"
#include "globals/globals.h"
#include "net/frontend_screens.h"

namespace fs = std::filesystem;

namespace {

// Twice the sources the layer and the voice streams hold at once
// (sound_source_budget), so that the device's own limit is never what
// refuses one; up to 100000 effect slots (the zone effects need far more
// than the default 64); and the high-quality decoder.
constexpr const char* openal_config_text =
    "[General]\n"
    "sources=512\n"
    "slots=100000\n"
    "\n"
    "[decoder]\n"
    "hq-mode=true";

constexpr const char* slogan = "Listen closely, strike first.";
constexpr const char* no_sound_device = "No sound device could be opened. The game runs without sound.";

std::string window_title() { return "Kalvora " + g.ver; }

void prepare_language_folder() {
  if (!directory_exists("lang")) directory_create("lang");
  if (file_exists("lang/.lng")) file_delete("lang/.lng");
}

void open_sound_pack() {
  if (!set_sound_storage("sounds.dat")) throw std::runtime_error("sound pack: " + sound_pack_error());
  if (!set_sound_decryption_key(config_value("KALVORA_SOUND_KEY")))
    throw std::runtime_error("sound pack: " + sound_pack_error());
}

// Their answers (whether an update was found) do not matter here; only a
// failure of the program check keeps the sound-pack check from running.
void check_for_updates() {
  try {
    updater::check();
    updater::sndcheck();
  } catch (const std::exception& e) {
    std::cerr << "updater: " << e.what() << "\n";
  }
}

void make_settings_folders() {
  const std::string base = DIRECTORY_APPDATA() + "/brellworks";
  if (!directory_exists(base)) directory_create(base);
  const std::string folder = base + "/kalvora";
  if (!directory_exists(folder)) directory_create(folder);
  // Settings that can be read but not saved still let the game play; the
  // player hears from the start that a change will not last.
  if (!directory_writable(folder)) return report_settings_unwritable(folder);
  // A client killed during a save leaves its temporary file behind. Only
  // while this client holds the folder's lock can no other be saving there.
  if (holds_instance_lock()) remove_stale_temporary_files(folder);
}

// The second reading applies the gain and the HRTF choice to the fresh
// listener; the first one applied them to the listener it replaces.
void read_preferences_and_listener() {
  readprefs();
  listener.reset();
  listener = std::make_unique<Listener>();
  listener->hrtf = g.hrtf;
  readprefs();
}

void load_buffer_sounds() {
  g.bpos.load("buffer1.ogg");
  g.bpos.player.alhrtf = true;
  g.bnext.load("buffer2.ogg");
  g.bnext.player.alhrtf = true;
}

// Both loop silently for the whole run; the server raises and lowers them.
void start_silent_loop(::sound& loop, const std::string& name) {
  loop.load(name);
  loop.player.alhrtf = false;
  loop.player.stationary = true;
  loop.volume = -100;
  loop.play_looped();
}

void play_opening() {
  speak(slogan);
  g.p.play_stationary("misc329.ogg", false);
  g.delay(4000);
  g.p.play_stationary("gamedooropen.ogg", false);
}

}  // namespace

std::string openal_config_path() { return DIRECTORY_APPDATA() + "/alsoft.ini"; }

bool write_openal_config(const std::string& path) {
  // A file cut short (a full disk, a kill while it was written) is
  // written again; any other content is the player's own and is kept.
  std::string now;
  std::string error;
  const file_read found = read_file(path, now, &error, read_limit::small);
  const std::string_view ours = openal_config_text;
  if (found == file_read::ok && !(now.size() < ours.size() && ours.starts_with(now))) return true;
  if (found == file_read::ok || found == file_read::missing) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (write_file_atomic(path, openal_config_text, 0644, &error)) return true;
  }
  // OpenAL's own limits on sources and effects then apply to this run.
  std::cerr << "audio configuration: " << error << "\n";
  return false;
}

void encipher_language_files() {
  std::error_code ec;
  const bool writable = directory_writable("lang");
  int left_plain = 0;
  for (const auto& entry : fs::directory_iterator("lang", ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string path = "lang/" + entry.path().filename().string();
    if (file_get_contents(path, "r", "utf-8", read_limit::language).empty()) continue;
    if (!writable) {
      ++left_plain;
      continue;
    }
    if (!file_encrypt(path, g.langkey)) throw std::runtime_error("cannot encipher " + path);
  }
  if (left_plain > 0)
    std::cerr << "language files: the folder lang cannot be written; " << left_plain
              << " plain language file(s) stay as they are\n";
  // A program folder the player may not write has no language folder
  // unless it was installed with one: there is nothing to encipher.
  if (ec && ec != std::errc::no_such_file_or_directory)
    throw std::runtime_error("cannot list the language folder: " + ec.message());
}

void kalvora::main() {
  prepare_language_folder();
  jawscheck();
  // Without a window no key reaches the game: the first question would
  // wait for ever.
  if (!show_game_window(window_title()))
    throw std::runtime_error(std::string("cannot open the game window: ") + SDL_GetError());
  g.delay(500);
  speak("loading");
  // Before any other sound library opens a device.
  wait_for_capture_library();
  const std::string config = openal_config_path();
  // OpenAL Soft reads the file named here when it first opens the device;
  // it would wait on a pipe there, or read a device without end.
  if (write_openal_config(config)) set_openal_config(config);
  encipher_language_files();
  if (gm.compiled && check_if_already_running()) {
    dlg("You cannot open the game twice");
    SDL_Quit();
    std::_Exit(0);
  }
  // Opened here rather than by the first sound, so that a machine without
  // one is told so once, before the game goes on in silence.
  if (!open_audio()) report_problem(no_sound_device);
  open_sound_pack();
  check_for_updates();
  g.distpool.behind_pitch_decrease = 5;
  g.distpool.max_distance = 2000;
  g.p.behind_pitch_decrease = -5;
  g.weapons.push_back("punch");
  g.weapons2.push_back("feet");
  make_settings_folders();
  read_preferences_and_listener();
  load_buffer_sounds();
  start_silent_loop(g.wind, "fallingwithoutparachute.ogg");
  start_silent_loop(g.flash, "flashbangbeep.ogg");
  restore_buffers();
  // From here a closed window saves what was read.
  end_on_window_close();
  install_buffer_hooks();
  make_voice_encoder();
  open_microphone();
  set_voice_encoder_rate();
  getmotd();
  if (SDL_Window* window = game_window()) SDL_SetWindowTitle(window, window_title().c_str());
  play_opening();
  first_run();
  g.writeprefs();
  run_top_level(mainmenu);
  // The program ends at once after this. The buffers are saved only once
  // a second during a match, so what came in its last second is written
  // now, and what the server stored with it.
  buffers_save_now();
  finish_file_writes();
}
