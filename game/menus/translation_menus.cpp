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

// Earlier versions kept a language by its name, which the service refuses;
// with the list at hand each stored name becomes its code.
void store_codes_for_names() {
  g.buffersourcelang = translation_language_code(g.buffersourcelang);
  g.buffertargetlang = translation_language_code(g.buffertargetlang);
  g.sendsourcelang = translation_language_code(g.sendsourcelang);
  g.sendtargetlang = translation_language_code(g.sendtargetlang);
}

// One language menu, spoken by the languages' names; the chosen language's
// code, or nothing when the menu was left or the languages could not be
// had.
std::optional<std::string> choose_language(const std::string& intro) {
  frontend::menu& m = gm.m;
  m.reset(true);
  frontend::setupmenu();
  m.callback2 = mainloop;
  // An empty list is the service failing (unreachable, too slow, a bad
  // answer): the player hears it and can try again later.
  const std::vector<translation_language> languages = google_get_translation_language_list();
  if (languages.empty()) {
    speak("The translation languages could not be loaded. Please try again later.");
    return std::nullopt;
  }
  store_codes_for_names();
  for (const translation_language& language : languages) m.add_item_tts(language.name, language.code);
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
