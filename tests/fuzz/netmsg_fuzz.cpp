// libFuzzer target over the server-message dispatch: every input is a short
// run of messages as the server could send them, applied one by one through
// the real network pump (netloop) on a match built from its start values.
//
// Input: one or more messages separated by the byte 0x1e. A message's first
// byte picks what arrives (its value modulo 11):
//   0..6  channels 0 to 6 (6 and 5 are voice frames)
//   7     channel 19 (inventory record)
//   8     channel 20 (other players' positions)
//   9     channel 7 (no channel of the game)
//   10    the server drops the connection
// and the bytes after it are the payload. Each input starts from a freshly
// built world, so inputs never depend on each other.
//
// Menus, forms, prompts and dialogs that a message opens read the keyboard
// until the player answers. Here every pump that finds no key waiting gets
// a key: Escape, so each of them is cancelled at once as a player pressing
// Escape would, and every fourth time Enter, which answers the few that
// cannot be cancelled (the menu after a death). Time runs fast: every read
// of the clock moves it on 10 ms, so what waits for seconds of game time
// (the death sequence, a reboot) passes in a few hundred frames.
#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/events.h"
#include "engine/network/network.h"
#include "engine/timer/timer.h"
#include "engine/world/player.h"
#include "game/game_module.h"
#include "game/netmsg/netloop.h"
#include "game/startup/catalogues.h"
#include "game/startup/module_load.h"
#include "game/voice/batch_playback.h"
#include "game/voice/voice_stream.h"
#include "globals/globals.h"
#include "globals/unwind.h"

extern "C" const char* __asan_default_options() { return "detect_leaks=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
extern "C" const char* __lsan_default_options() {
  return "suppressions=" KALVORA_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

namespace {

namespace fs = std::filesystem;

constexpr char message_separator = '\x1e';
// A longer run adds nothing a shorter one cannot reach and only slows the
// fuzzer down.
constexpr std::size_t max_messages = 64;

struct arrival {
  int type = event_receive;
  int channel = 0;
};

arrival pick(unsigned char selector) {
  static constexpr int channels[] = {0, 1, 2, 3, 4, 5, 6, 19, 20, 7};
  constexpr unsigned choices = sizeof channels / sizeof channels[0] + 1;
  const unsigned index = selector % choices;
  if (index == choices - 1) return {event_disconnect, 0};
  return {event_receive, channels[index]};
}

unsigned keys_pushed = 0;

void push_answer() {
  const bool enter = ++keys_pushed % 4 == 0;
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = enter ? SDLK_RETURN : SDLK_ESCAPE;
    e.key.keysym.scancode = enter ? SDL_SCANCODE_RETURN : SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
  }
}

std::atomic<std::int64_t> clock_ms{1'000'000};

std::chrono::steady_clock::time_point fast_clock() {
  return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clock_ms += 10));
}

// The network pump that menus and waits call while a message is handled is
// the real one for the first calls of an input; after that it does nothing,
// so the one wait that pumps thousands of times (a new login) costs no more
// than any other message.
constexpr int nested_pumps = 64;
int pumps_left = 0;

// A world with its start values, the game's operations on it, nothing that
// waits for real time, and a pump that never waits for a key.
void build_world() {
  build_globals();
  publish_operations();
  pumps_left = nested_pumps;
  g.netloop = [](bool events, bool request) {
    if (pumps_left > 0) {
      --pumps_left;
      netloop(events, request);
    }
  };
  g.delay = [](int) {};
  g.connected = true;
  keys_pushed = 0;
  set_frame_busy_check([] {
    push_answer();
    return true;
  });
}

// Everything one input may have left behind goes with the world: the
// players' playback threads, the match, the module's own state, the queued
// keys. The next input starts as the first did.
void clear_world() {
  for (const auto& p : g.players)
    if (p) p->stop_voice();
  try {
    g.reset(true);
  } catch (...) {
  }
  gm = game_module();
  reset_globals();
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  consume_events();
}

// The voice frames a message run filed are decoded and played here at once:
// the playback threads would take them only after their next 10 ms wait.
void play_queued_voice() {
  for (const auto& p : g.players) {
    if (!p) continue;
    p->stop_voice();
    for (voice_stream (*stream_of)(player&) : {chat_stream, community_stream}) {
      const voice_stream s = stream_of(*p);
      std::vector<std::string> batch(s.queue.begin(), s.queue.end());
      s.queue.clear();
      if (!batch.empty()) play_batch(*p, s, std::move(batch));
    }
  }
}

// The working folder: the program's folder for what the server writes
// (files, language files), the application-data folder (settings) and an
// empty search path.
fs::path work_folder;

void make_work_folders() {
  for (const char* sub : {"config", "bin", "lang"}) fs::create_directories(work_folder / sub);
}

// Emptied after every input: what one input saved (settings, files) must
// neither reach the next nor pile up over millions of inputs.
void empty_work_folder() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(work_folder, ec)) fs::remove_all(entry.path(), ec);
  make_work_folders();
}

void remove_work_folder() {
  std::error_code ec;
  fs::remove_all(work_folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // With -jobs or -workers this process only starts the jobs and gathers
  // their logs in its working folder; the jobs themselves run without them.
  for (int i = 1; i < *argc; ++i) {
    const std::string_view arg = (*argv)[i];
    if (arg.starts_with("-jobs=") || arg.starts_with("-workers=")) return 0;
  }
  // Headless and local: no display, sound card or speech server; nothing a
  // message names can start a program (the search path is an empty folder).
  // The working folder is a scratch one (files the server sends land in
  // it), so every path given to the fuzzer must be absolute.
  // In memory where the machine has it: the client syncs every file it
  // saves, and a disk would make those syncs most of the fuzzer's time.
  std::string folder_template =
      std::string(fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + "/kalvora-fuzz-XXXXXX";
  if (!mkdtemp(folder_template.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  work_folder = folder_template;
  std::atexit(remove_work_folder);
  make_work_folders();
  fs::current_path(work_folder);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("KALVORA_SPEECH_LOG", "/dev/null", 1);
  setenv("XDG_CONFIG_HOME", (work_folder / "config").c_str(), 1);
  setenv("HOME", work_folder.c_str(), 1);
  setenv("PATH", (work_folder / "bin").c_str(), 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    std::abort();
  }
  build_catalogues();
  timer::set_clock(fast_clock);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  build_world();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  try {
    for (std::size_t n = 0; n < max_messages && start < input.size(); ++n) {
      std::size_t end = input.find(message_separator, start);
      if (end == std::string_view::npos) end = input.size();
      const std::string_view message = input.substr(start, end - start);
      start = end + 1;
      if (message.empty()) continue;
      const arrival a = pick(static_cast<unsigned char>(message[0]));
      g.e = network_event{a.type, a.channel, 0, std::string(message.substr(1))};
      netloop(false, false);
    }
    play_queued_voice();
  } catch (const unwind_to_login&) {
    // The match ended (a new login, a reboot, a lost connection): the rest
    // of the run would arrive on a connection that is gone.
  } catch (const unwind_to_account_screen&) {
  }
  clear_world();
  empty_work_folder();
  return 0;
}
