#include "game/menus/translation_menus.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "engine/util/translation.h"
#include "game/game_module.h"
#include "game/menus/menu_depth.h"
#include "game/world/mainloop.h"
#include "globals/globals.h"

namespace {

constexpr const char* loading_notice = "Loading the translation languages.";

void save_settings() {
  if (g.writeprefs) g.writeprefs();
}

// Earlier versions kept a language by its name, which the service refuses;
// with the list at hand each stored name becomes its code.
void store_codes_for_names() {
  g.buffersourcelang = translation_language_code(g.buffersourcelang);
  g.buffertargetlang = translation_language_code(g.buffertargetlang);
  g.sendsourcelang = translation_language_code(g.sendsourcelang);
  g.sendtargetlang = translation_language_code(g.sendtargetlang);
}

// The language list, asked for on a worker thread: the service may take
// seconds (or hang until its time limit) and the match goes on meanwhile.
// The worker may outlive a chooser the player left; it then fills a list
// nobody reads.
struct pending_languages {
  std::atomic<bool> done{false};
  std::vector<translation_language> list;  // the worker's until done
};

std::shared_ptr<pending_languages> fetch_languages() {
  auto pending = std::make_shared<pending_languages>();
  try {
    std::thread([pending] {
      try {
        pending->list = google_get_translation_language_list();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "translation: the language list failed: %s\n", e.what());
      }
      pending->done.store(true, std::memory_order_release);
    }).detach();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "translation: no thread for the language list (%s)\n", e.what());
    pending->done = true;
  }
  return pending;
}

// Waits for the list while the frame runs, as a menu of one entry saying
// so; the menu ends itself once the list is in. The list, or nothing when
// the player left with Escape.
std::optional<std::vector<translation_language>> wait_for_languages() {
  const std::shared_ptr<pending_languages> pending = fetch_languages();
  frontend::menu& m = gm.m;
  m.reset(true);
  frontend::setupmenu();
  m.select_with_enter = false;
  m.add_item_tts(loading_notice, "loading");
  m.callback2 = [pending] {
    mainloop();
    // No entries end the run, quietly: nothing was left.
    if (pending->done.load(std::memory_order_acquire)) {
      gm.m.escape_sound.clear();
      gm.m.items.clear();
      gm.m.first_letters.clear();
    }
  };
  m.run(loading_notice, true, -1);
  process_events();
  if (!pending->done.load(std::memory_order_acquire)) return std::nullopt;
  return std::move(pending->list);
}

// One language menu, spoken by the languages' names; the chosen language's
// code, or nothing when the menu was left or the languages could not be
// had.
std::optional<std::string> choose_language(const std::string& intro) {
  std::optional<std::vector<translation_language>> languages = wait_for_languages();
  if (!languages) return std::nullopt;
  // An empty list is the service failing (unreachable, too slow, a bad
  // answer): the player hears it and can try again later.
  if (languages->empty()) {
    speak("The translation languages could not be loaded. Please try again later.");
    return std::nullopt;
  }
  store_codes_for_names();
  frontend::menu& m = gm.m;
  m.reset(true);
  frontend::setupmenu();
  m.callback2 = mainloop;
  for (const translation_language& language : *languages) m.add_item_tts(language.name, language.code);
  const int result = m.run(intro);
  process_events();
  if (result == 0) return std::nullopt;
  return m.get_item_name(result);
}

void choose_pair(const std::string& what, const std::function<void(const std::string&)>& set_source,
                 const std::function<void(const std::string&)>& set_target) {
  menu_depth depth("translation language menu");
  if (!depth.allowed()) return;
  const std::optional<std::string> source =
      choose_language("Select the source language you want to use for translating " + what);
  if (!source) return;
  set_source(*source);
  save_settings();
  const std::optional<std::string> target =
      choose_language("Select the target language you want to use for translating " + what);
  if (!target) return;
  set_target(*target);
  save_settings();
}

}  // namespace

void buffertransmenu() {
  choose_pair(
      "buffer messages", [](const std::string& l) { g.buffersourcelang = l; },
      [](const std::string& l) { g.buffertargetlang = l; });
}

void sendtransmenu() {
  choose_pair(
      "sent messages", [](const std::string& l) { g.sendsourcelang = l; },
      [](const std::string& l) { g.sendtargetlang = l; });
}
