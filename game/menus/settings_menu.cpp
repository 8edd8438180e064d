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
#include <utility>
#include <vector>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "game/game_module.h"
#include "game/menus/callback_frame.h"
#include "game/menus/menu_depth.h"
#include "game/translate.h"
#include "game/startup/preferences.h"
#include "globals/globals.h"

namespace {

// What one opening of the menu keeps (frame thread only): the choices of
// each list setting, asked for once (listing devices takes a while), and
// the value each setting held when the menu opened. A stored value that
// the list lacks, or a number off the steps or outside the bounds, stays
// choosable until the menu is left, so that one key press cannot lose it
// for good. Outside a menu (nothing open) nothing is kept and only the
// value held now is added.
using choice_lists = std::map<std::string, std::vector<setting_choice>>;
struct menu_visit {
  choice_lists lists;
  std::map<std::string, double> numbers_at_opening;
};

// The value of a setting as text, to compare with another of its values.
std::string value_of(const setting_entry& e) {
  return e.kind == setting_kind::choice ? e.get_text() : std::to_string(e.get());
}

// The values the settings that only a start applies held when the menu
// first opened: those in use until the game starts again.
std::map<std::string, std::string>& values_in_use() {
  static std::map<std::string, std::string> in_use;
  return in_use;
}

menu_visit*& open_visit() {
  static menu_visit* open = nullptr;
  return open;
}

// The visit of one run of the menu; a menu the server opens inside it has
// its own, and the outer one's comes back when it is left.
class visit_scope {
 public:
  visit_scope() : outer_(std::exchange(open_visit(), &visit_)) {
    for (const setting_entry& e : settings_entries()) {
      if (e.kind == setting_kind::number) visit_.numbers_at_opening[e.name] = e.get();
      if (e.next_start) values_in_use().emplace(e.name, value_of(e));
    }
  }
  ~visit_scope() { open_visit() = outer_; }
  visit_scope(const visit_scope&) = delete;
  visit_scope& operator=(const visit_scope&) = delete;

 private:
  menu_visit visit_;
  menu_visit* outer_;
};

std::optional<double> as_number(const std::string& text) {
  double v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// A value that the list lacks joins it: among numbers in its place by size
// (Left and Right then go to its neighbours), else first.
void include_value(std::vector<setting_choice>& list, const std::string& current) {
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
  std::vector<setting_choice> list;
  if (menu_visit* visit = open_visit()) {
    auto at = visit->lists.find(e.name);
    if (at == visit->lists.end()) {
      at = visit->lists.emplace(e.name, e.choices()).first;
      include_value(at->second, e.get_text());
    }
    list = at->second;
  } else {
    list = e.choices();
  }
  include_value(list, e.get_text());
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

// Two numbers closer than this are one value: a gain kept as a float
// reads back as 1.100000023841858 after the player set 1.1.
bool same_number(double a, double b) {
  return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a));
}

// With the entry's decimals, and more where the value lies between them
// (a stored 0.35 is not said "0.4", which Right then also gives).
std::string number_words(double v, int decimals) {
  constexpr int most_decimals = 6;
  while (decimals < most_decimals && !same_number(rounded(v, decimals), v)) ++decimals;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, rounded(v, decimals));
  return text;
}

// True when `to` lies beyond `from` in the direction.
bool beyond(double from, double to, int direction) {
  if (same_number(from, to)) return false;
  return direction > 0 ? to > from : to < from;
}

// The next value in the direction: the next step (a value between steps
// goes to the step above or below it), kept within the bounds, or the
// value the setting held when the menu opened where that comes first.
std::optional<double> next_number(const setting_entry& e, double now, int direction) {
  std::optional<double> next;
  const double steps = now / e.step;
  constexpr double tolerance = 1e-6;
  double step = direction > 0 ? (std::floor(steps + tolerance) + 1) * e.step
                              : (std::ceil(steps - tolerance) - 1) * e.step;
  step = rounded(std::clamp(step, e.low, e.high), e.decimals);
  if (beyond(now, step, direction)) next = step;
  if (const menu_visit* visit = open_visit()) {
    const auto at = visit->numbers_at_opening.find(e.name);
    if (at != visit->numbers_at_opening.end() && beyond(now, at->second, direction) &&
        (!next || beyond(at->second, *next, direction)))
      next = at->second;
  }
  return next;
}

bool change_number(const setting_entry& e, int direction) {
  if (direction == 0) return false;
  const std::optional<double> next = next_number(e, e.get(), direction);
  if (!next) return false;
  e.set(*next);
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
  } else if (!key_pressed(SDLK_RETURN) && !key_pressed(SDLK_KP_ENTER)) {
    return;
  } else if (e->kind != setting_kind::toggle) {
    // Enter changes no number or list: the entry is said again.
    speak(translate(setting_text(*e)));
    return;
  }
  bool changed = false;
  {
    const unsaved_told_by_caller told_below;
    changed = change_setting(*e, direction);
  }
  const std::string text = translate(setting_text(*e));
  m.items[static_cast<std::size_t>(m.position)].text = text;
  m.dirty = true;
  // At an end the entry is said again: the player hears it stayed.
  speak(text);
  // A change back to the value in use waits for nothing.
  const auto in_use = values_in_use().find(e->name);
  const bool back_to_use = in_use != values_in_use().end() && in_use->second == value_of(*e);
  if (changed && ((e->next_start && !back_to_use) || (e->waits_for_next_start && e->waits_for_next_start())))
    speak(next_start_notice, false);
  // Each change that is lost is said after its entry, once.
  if (changed && e->saved && settings_unsaved()) speak(settings_not_saved, false);
}

// Every entry says its setting as it is now: the volume keys of every menu
// and a settings menu opened inside this one change settings under it.
void refresh_texts(frontend::menu& m) {
  for (frontend::menu_item& item : m.items) {
    const setting_entry* e = find_setting(item.name);
    if (!e) continue;
    std::string text = translate(setting_text(*e));
    if (text == item.text) continue;
    item.text = std::move(text);
    m.dirty = true;
  }
}

// One frame of the menu: texts brought up to date, then the keys.
void settings_frame(frontend::menu& m) {
  refresh_texts(m);
  settings_keys(m);
}

void fill(frontend::menu& m) {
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
    const visit_scope visit;
    frontend::menu screen;
    fill(screen);
    screen.callback = settings_frame;
    screen.run("Settings");
    return;
  }
  menu_depth depth("settings menu");
  if (!depth.allowed()) return;
  const visit_scope visit;
  frontend::menu& m = gm.m;
  fill(m);
  m.callback2 = [] {
    // A menu the server opened meanwhile had this frame's keys, and left
    // this menu's entries to be put back after this call.
    if (housekeeping_kept_keys()) settings_frame(gm.m);
  };
  m.run("Settings");
  process_events();
}
