#include "game/menus/team_roster.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/speech/miscellaneous.h"
#include "engine/speech/speech.h"
#include "game/translate.h"
#include "engine/util/variable_management.h"
#include "game/menus/menu_depth.h"
#include "game/world/mainloop.h"
#include "globals/globals.h"

namespace {

using roster = std::vector<std::string>;

const std::string instructions =
    "Press left and right arrow keys to move between teams, up and down keys to see the players in the team you "
    "selected, enter key to copy a player's name to clipboard.";

struct browser {
  roster red;
  roster blue;
  const roster* current = nullptr;
  std::size_t pos = 0;
};

// The first character of a UTF-8 text as a code point, lower-cased for
// the basic Latin and Latin-1 letters (the keys of a keyboard).
char32_t first_character(const std::string& text) {
  if (text.empty()) throw std::invalid_argument("no first character");
  const auto lead = static_cast<unsigned char>(text[0]);
  int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || static_cast<int>(text.size()) < length) throw std::invalid_argument("not UTF-8");
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 32;
  return c;
}

// Whether the key of the first letter of the entry's translation went down.
bool first_letter_pressed(const std::string& entry) {
  return key_pressed(static_cast<int>(first_character(translate(entry))));
}

// A letter moves to the next entry after the current one that begins with
// it, else to the first from the top; a failure ends this pass's search.
void first_letter_search(browser& b) {
  // Only a key that went down can match: a pass without one translates
  // nothing.
  const auto& events = lastevents();
  if (std::none_of(events.begin(), events.end(), [](const SDL_Event& e) { return e.type == SDL_KEYDOWN; })) return;
  const roster& list = *b.current;
  auto jump_from = [&](std::size_t first) {
    for (std::size_t i = first; i < list.size(); ++i) {
      if (list[i].empty() || !first_letter_pressed(list[i])) continue;
      b.pos = i;
      speak(list[i]);
      return true;
    }
    return false;
  };
  try {
    if (!jump_from(b.pos + 1)) jump_from(0);
  } catch (const std::exception&) {
    // Nothing is said; the other keys of the pass still count.
  }
}

void select_team(browser& b, const roster& team, const char* colour) {
  // Lists that hold the same entries count as the same team.
  if (*b.current == team) return;
  b.current = &team;
  std::string first = team.front();
  for (char& c : first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t members = first.find("no one") != std::string::npos ? 0 : team.size();
  speak(std::string("You selected ") + colour + " team, it has " + std::to_string(members) + " members.");
}

// The entry's first word without its commas; empty for a blank entry.
std::string player_name(const std::string& entry) {
  std::istringstream words(entry);
  std::string word;
  words >> word;
  std::erase(word, ',');
  return word;
}

void read_roster(const std::string& data, browser& b) {
  for (const std::string& line : string_split(data, "\n", true)) {
    const std::vector<std::string> fields = string_split(line, ":", true);
    if (fields.size() < 2) continue;
    if (fields[0] == "red") {
      b.red.push_back(fields[1]);
    } else if (fields[0] == "blue") {
      b.blue.push_back(fields[1]);
    }
  }
}

}  // namespace

void matchteammenu(const std::string& data) {
  if (data.empty() || data == " ") return;
  menu_depth depth("team roster");
  if (!depth.allowed()) return;
  browser b;
  read_roster(data, b);
  if (b.red.empty()) b.red.push_back("No one to show");
  if (b.blue.empty()) b.blue.push_back("No one to show");
  b.current = g.lastteam == "blue" ? &b.blue : &b.red;
  speak(g.watching.empty() ? "You are on the " + g.matchteam + " team, " + instructions : instructions);

  for (;;) {
    process_events();
    mainloop();
    first_letter_search(b);
    if (key_pressed(SDLK_LEFT)) select_team(b, b.red, "red");
    if (key_pressed(SDLK_RIGHT)) select_team(b, b.blue, "blue");
    const roster& list = *b.current;
    if (b.pos >= list.size()) b.pos = list.size() - 1;
    if (key_pressed(SDLK_DOWN)) {
      if (b.pos + 1 >= list.size()) {
        speak(list[b.pos]);
        continue;
      }
      speak(list[++b.pos]);
    }
    if (key_pressed(SDLK_UP)) {
      if (b.pos == 0) {
        speak(list[0]);
        continue;
      }
      speak(list[--b.pos]);
    }
    if (key_pressed(SDLK_RETURN) || key_pressed(SDLK_KP_ENTER)) {
      const std::string name = player_name(list[b.pos]);
      if (!name.empty()) {
        clipboard_copy_text(name);
        speak(name + " copied");
      }
    }
    if (key_pressed(SDLK_ESCAPE)) {
      g.lastteam = *b.current == b.red ? "red" : "blue";
      process_events();
      return;
    }
  }
}
