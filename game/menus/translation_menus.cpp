#include "game/menus/translation_menus.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "engine/util/translation.h"
#include "game/game_module.h"
#include "game/menus/menu_depth.h"
#include "game/world/mainloop.h"
#include "globals/globals.h"

namespace {

void save_settings() {
  if (g.writeprefs) g.writeprefs();
}

// One language menu; the chosen language, or nothing when the menu was
// left or the languages could not be had.
std::optional<std::string> choose_language(const std::string& intro) {
  frontend::menu& m = gm.m;
  m.reset(true);
  frontend::setupmenu();
  m.callback2 = mainloop;
  // An empty list is the service failing (unreachable, too slow, a bad
  // answer): the player hears it and can try again later.
  const std::vector<std::string> languages = google_get_translation_languages();
  if (languages.empty()) {
    speak("The translation languages could not be loaded. Please try again later.");
    return std::nullopt;
  }
  for (const std::string& language : languages) m.add_item_tts(language, language);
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
