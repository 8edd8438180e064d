#include "game/controls/media_keys.h"

#include <SDL.h>
#include <vlc/vlc.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "engine/input/events.h"
#include "engine/sound/media.h"
#include "engine/speech/input.h"
#include "engine/speech/speech.h"
#include "engine/util/config.h"
#include "engine/util/stream_resolver.h"
#include "engine/util/worker_call.h"
#include "game/controls/modifiers.h"
#include "game/game_module.h"
#include "game/menus/video_search.h"
#include "game/world/mainloop.h"
#include "globals/globals.h"

namespace {

constexpr int seek_step_ms = 10000;
constexpr int volume_step = 10;
constexpr int volume_cap = 150;

bool is_web_address(const std::string& url) {
  std::string scheme = url.substr(0, url.find(':'));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return (scheme == "http" || scheme == "https") && url.find("://") == scheme.size();
}

void release_player() {
  if (!g.media_player) return;
  libvlc_media_player_stop(g.media_player.get());
  g.media_player.reset();
}

// The tool's time limit for one watch page.
constexpr int resolve_limit_ms = 30000;

// How opening an entry ended: its player, not yet playing, or why there is
// none, in words for the player.
struct opened_entry {
  std::shared_ptr<libvlc_media_player_t> player;
  std::string failure;
};

// Finds the stream of a watch page and makes its player. Both wait on the
// outside world: the tool may take seconds, libVLC's first open loads its
// plugins, and a new player opens its audio output (a sound server that
// does not answer holds that for half a minute).
opened_entry open_entry(const std::string& page, const std::atomic<bool>& cancel) {
  const stream_answer stream = resolve_audio_stream(page, resolve_limit_ms, &cancel);
  if (!stream.ok()) return {nullptr, "Cannot play this video: " + stream.error};
  if (!is_web_address(stream.url)) return {nullptr, "Cannot play this video: its stream is not a web address"};
  auto player = media_open(stream.url);
  if (!player) return {nullptr, "Cannot play this video: the media player cannot start"};
  return {std::move(player), ""};
}

// The entry being opened on a worker while the frame (keys, network,
// sound) goes on. Dropping it stops the tool; its player never starts.
std::unique_ptr<worker_call<opened_entry>> resolving;

// Starts opening a watch page; an entry still being opened is given up for
// it (the newest choice plays).
void start_resolving(const std::string& page) {
  resolving.reset();
  resolving = std::make_unique<worker_call<opened_entry>>(
      [page](const std::atomic<bool>& cancel) { return open_entry(page, cancel); });
}

// Makes the entry `target` of the last results (negative counts from the
// end) the current one and starts finding its stream; it plays once found.
// A position that an earlier, longer list left behind plays `fallback`
// instead.
void play_entry(int target, int fallback) {
  const int count = static_cast<int>(g.video_urls.size());
  if (count == 0) return;
  if (item_at(g.video_urls, target) == nullptr) target = fallback;
  g.video_index = target;
  start_resolving(*item_at(g.video_urls, target));
}

// Plays the current entry once it has been opened.
void finish_resolving() {
  if (!resolving || !resolving->ready()) return;
  opened_entry entry = resolving->take();
  resolving.reset();
  if (!entry.failure.empty()) speak(entry.failure);
  g.media_player = std::move(entry.player);
  if (g.media_player) libvlc_media_player_play(g.media_player.get());
}

void previous_entry() {
  release_player();
  const int count = static_cast<int>(g.video_urls.size());
  if (g.video_index == -count) g.video_index = 1;
  play_entry(g.video_index - 1, count - 1);
}

void next_entry() {
  release_player();
  if (g.video_index == static_cast<int>(g.video_urls.size()) - 1) g.video_index = -1;
  play_entry(g.video_index + 1, 0);
}

void seek_by(libvlc_media_player_t* player, int ms) {
  const libvlc_time_t now = libvlc_media_player_get_time(player);
  libvlc_media_player_set_time(player, std::max<libvlc_time_t>(0, std::max<libvlc_time_t>(now, 0) + ms));
}

using search_results = ordered_map<std::string, std::string>;

// The service's time limit for one page of results.
constexpr long search_limit_ms = 8000;

// The search under way on a worker: the service may take its whole time
// limit, and the match goes on meanwhile. A newer search replaces it.
std::unique_ptr<worker_call<search_results>> searching;

void start_search(const std::string& text) {
  speak("Please wait ...");
  searching.reset();
  searching = std::make_unique<worker_call<search_results>>(
      [key = config_value("KALVORA_VIDEO_KEY"), text](const std::atomic<bool>& cancel) {
        return youtubesearch(key, text, 50, search_limit_ms, &cancel);
      });
}

// The results as a menu, and the chosen entry opened.
void offer_results(const search_results& results) {
  if (results.empty()) {
    speak("No results found");
    return;
  }
  gm.m.reset(true);
  frontend::setupmenu(false, true);
  gm.m.callback2 = mainloop;
  g.video_urls.clear();
  for (const auto& [title, url] : results) {
    // A menu entry needs a text; an untitled video shows its address.
    gm.m.add_item_tts(title.empty() ? url : title, url);
    g.video_urls.push_back(url);
  }
  const int choice = gm.m.run(std::to_string(results.size()) + " results.", true);
  if (choice == 0 || item_at(g.video_urls, choice - 1) == nullptr) return;
  speak("Please wait ...");
  release_player();
  play_entry(choice - 1, 0);
}

// Offers the results once the search has its answer.
void finish_search() {
  if (!searching || !searching->ready()) return;
  search_results results;
  try {
    results = searching->take();
  } catch (const std::exception& e) {
    searching.reset();
    speak(std::string("The video search failed: ") + e.what());
    return;
  }
  searching.reset();
  offer_results(results);
}

}  // namespace

bool media_entry_resolving() { return resolving != nullptr; }

bool video_search_running() { return searching != nullptr; }

void drop_media_calls() {
  resolving.reset();
  searching.reset();
}

frame_step media_player_keys(const std::shared_ptr<frame_closure>&) {
  finish_resolving();
  // While an entry is being found, Shift+F7 and Shift+F8 move on from it.
  if (!g.media_player && !resolving) return frame_step::go_on;
  const bool shift = shift_is_down();
  if (g.media_player && key_pressed(SDLK_F6) && !shift) {
    g.paused = !g.paused;
    if (g.paused) {
      libvlc_media_player_set_pause(g.media_player.get(), 1);
    } else {
      libvlc_media_player_play(g.media_player.get());
    }
  }
  if (key_pressed(SDLK_F7) && shift) previous_entry();
  if (key_pressed(SDLK_F8) && shift) next_entry();
  // Each entry above may have ended without a player.
  if (!g.media_player) return frame_step::go_on;
  if (key_pressed(SDLK_F7) && !shift) seek_by(g.media_player.get(), -seek_step_ms);
  if (key_pressed(SDLK_F8) && !shift) seek_by(g.media_player.get(), seek_step_ms);
  if (key_pressed(SDLK_END) && shift) {
    const int volume = media_volume(g.media_player.get());
    if (volume >= volume_step) {
      libvlc_audio_set_volume(g.media_player.get(), volume - volume_step);
    } else {
      speak("muted");
    }
  }
  if (key_pressed(SDLK_HOME) && shift) {
    // At the cap or above it (however it got there) the volume stays.
    const int volume = media_volume(g.media_player.get());
    if (volume >= volume_cap) {
      speak("max volume");
    } else {
      libvlc_audio_set_volume(g.media_player.get(), volume + volume_step);
    }
  }
  return frame_step::go_on;
}

frame_step video_search_key(const std::shared_ptr<frame_closure>&) {
  finish_search();
  if (!key_pressed(SDLK_F9)) return frame_step::go_on;
  const std::string text = get_input("Enter something to search for");
  if (!text.empty()) start_search(text);
  process_events();
  return frame_step::go_on;
}
