#include "game/menus/settings_menu.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "game/game_module.h"
#include "game/menus/callback_frame.h"
#include "game/menus/menu_depth.h"
#include "game/startup/preferences.h"
#include "globals/globals.h"

namespace {

// The choices of each list setting, asked for once per opening of the menu
// (listing devices takes a while). The value held now is always offered
// too, also one the list lacks, so that it can be said.
using choice_lists = std::map<std::string, std::vector<setting_choice>>;

choice_lists& lists() {
  static choice_lists kept;  // frame thread only
  return kept;
}

std::optional<double> as_number(const std::string& text) {
  double v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// A value held now that the list lacks joins it: among numbers in its
// place by size (Left and Right then go to its neighbours), else first.
void include_current(std::vector<setting_choice>& list, const std::string& current) {
  if (std::any_of(list.begin(), list.end(), [&](const auto& c) { return c.value == current; })) return;
  auto place = list.begin();
  if (const auto number = as_number(current)) {
    place = std::find_if(list.begin(), list.end(), [&](const auto& c) {
      const auto other = as_number(c.value);
      return other && *other > *number;
    });
    if (place == list.end() && !list.empty() && !as_number(list.back().value)) place = list.begin();
  }
  list.insert(place, {current, current});
}

std::vector<setting_choice> choices_of(const setting_entry& e) {
  auto at = lists().find(e.name);
  if (at == lists().end()) at = lists().emplace(e.name, e.choices()).first;
  std::vector<setting_choice> list = at->second;
  include_current(list, e.get_text());
  return list;
}

int chosen_index(const std::vector<setting_choice>& list, const setting_entry& e) {
  const std::string current = e.get_text();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].value == current) return static_cast<int>(i);
  return -1;
}

double rounded(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

std::string number_words(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, rounded(v, decimals));
  return text;
}

bool change_number(const setting_entry& e, int direction) {
  const double now = e.get();
  if (direction > 0 && now >= e.high) return false;
  if (direction < 0 && now <= e.low) return false;
  // Back onto the steps first, so a value stored off them lands on one.
  double next = std::round((now + direction * e.step) / e.step) * e.step;
  next = rounded(std::clamp(next, e.low, e.high), e.decimals);
  if (next == now) return false;
  e.set(next);
  return true;
}

bool change_choice(const setting_entry& e, int direction) {
  const auto list = choices_of(e);
  const int next = chosen_index(list, e) + direction;
  if (direction == 0 || next < 0 || next >= static_cast<int>(list.size())) return false;
  e.set_text(list[static_cast<std::size_t>(next)].value);
  return true;
}

// Left, Right and (for a switch) Enter on the focused entry.
void settings_keys(frontend::menu& m) {
  if (m.position < 0 || m.position >= static_cast<int>(m.items.size())) return;
  const setting_entry* e = find_setting(m.items[static_cast<std::size_t>(m.position)].name);
  if (!e) return;
  int direction = 0;
  if (key_pressed(SDLK_LEFT)) {
    direction = -1;
  } else if (key_pressed(SDLK_RIGHT)) {
    direction = 1;
  } else if (!(e->kind == setting_kind::toggle && (key_pressed(SDLK_RETURN) || key_pressed(SDLK_KP_ENTER)))) {
    return;
  }
  const bool changed = change_setting(*e, direction);
  const std::string text = setting_text(*e);
  m.items[static_cast<std::size_t>(m.position)].text = text;
  m.dirty = true;
  // At an end the entry is said again: the player hears it stayed.
  speak(text);
  if (changed && e->next_start) speak(next_start_notice, false);
  // Each change that is lost is said: the failed save itself is told only
  // once, and its words were cut short by the entry's.
  if (changed && e->saved && settings_unsaved()) speak(settings_not_saved, false);
}

void fill(frontend::menu& m) {
  lists().clear();
  m.reset(true);
  frontend::setupmenu();
  // Enter changes a switch here; only Escape leaves.
  m.select_with_enter = false;
  for (const setting_entry& e : settings_entries()) m.add_item_tts(setting_text(e), e.name);
}

}  // namespace

std::string setting_text(const setting_entry& e) {
  std::string value;
  switch (e.kind) {
    case setting_kind::toggle:
      value = e.get() == 1 ? "on" : "off";
      break;
    case setting_kind::number:
      value = number_words(e.get(), e.decimals);
      break;
    case setting_kind::choice: {
      const auto list = choices_of(e);
      value = list[static_cast<std::size_t>(std::max(chosen_index(list, e), 0))].spoken;
      break;
    }
  }
  return e.label + ": " + value;
}

bool change_setting(const setting_entry& e, int direction) {
  bool changed = false;
  switch (e.kind) {
    case setting_kind::toggle:
      e.set(e.get() == 1 ? 0 : 1);
      changed = true;
      break;
    case setting_kind::number:
      changed = change_number(e, direction);
      break;
    case setting_kind::choice:
      changed = change_choice(e, direction);
      break;
  }
  if (!changed) return false;
  if (e.apply) e.apply();
  if (e.saved && g.writeprefs) g.writeprefs();
  return true;
}

void settings_menu() {
  if (!g.inthegame) {
    frontend::menu screen;
    fill(screen);
    screen.callback = settings_keys;
    screen.run("Settings");
    return;
  }
  menu_depth depth("settings menu");
  if (!depth.allowed()) return;
  frontend::menu& m = gm.m;
  fill(m);
  m.callback2 = [] {
    // A menu the server opened meanwhile had this frame's keys.
    if (housekeeping_kept_keys()) settings_keys(gm.m);
  };
  m.run("Settings");
  process_events();
}
