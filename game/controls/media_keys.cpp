#include "game/controls/media_keys.h"

#include <SDL.h>
#include <vlc/vlc.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <string>

#include "engine/input/events.h"
#include "engine/sound/media.h"
#include "engine/speech/input.h"
#include "engine/speech/speech.h"
#include "engine/util/config.h"
#include "engine/util/stream_resolver.h"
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

// The entry whose stream is being found on a worker: the tool may take
// seconds, and the frame (keys, network, sound) goes on meanwhile. Dropping
// it stops the tool; its player never starts.
struct resolving_entry {
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::future<stream_answer> answer;
  ~resolving_entry() { *cancel = true; }  // then the future waits for the worker, which ends at once
};
std::unique_ptr<resolving_entry> resolving;

// Starts finding the stream of a watch page; an entry still being found is
// given up for it (the newest choice plays).
void start_resolving(const std::string& page) {
  resolving.reset();
  resolving = std::make_unique<resolving_entry>();
  resolving->answer = std::async(std::launch::async, [page, cancel = resolving->cancel] {
    return resolve_audio_stream(page, resolve_limit_ms, cancel.get());
  });
}

// A player for a found stream, or none, with the reason spoken.
std::shared_ptr<libvlc_media_player_t> open_stream(const stream_answer& stream) {
  if (!stream.ok()) {
    speak("Cannot play this video: " + stream.error);
    return nullptr;
  }
  if (!is_web_address(stream.url)) {
    speak("Cannot play this video: its stream is not a web address");
    return nullptr;
  }
  auto player = media_open(stream.url);
  if (!player) speak("Cannot play this video: the media player cannot start");
  return player;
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

// Plays the current entry once its stream has been found.
void finish_resolving() {
  if (!resolving || resolving->answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  const stream_answer stream = resolving->answer.get();
  resolving.reset();
  g.media_player = open_stream(stream);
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

void search_and_play(const std::string& text) {
  speak("Please wait ...");
  ordered_map<std::string, std::string> results;
  try {
    results = youtubesearch(config_value("KALVORA_VIDEO_KEY"), text, 50);
  } catch (const std::exception& e) {
    speak(std::string("The video search failed: ") + e.what());
    return;
  }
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

}  // namespace

bool media_entry_resolving() { return resolving != nullptr; }

void drop_resolving_entry() { resolving.reset(); }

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
  if (!key_pressed(SDLK_F9)) return frame_step::go_on;
  const std::string text = get_input("Enter something to search for");
  if (!text.empty()) search_and_play(text);
  process_events();
  return frame_step::go_on;
}
