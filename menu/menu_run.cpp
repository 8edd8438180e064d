#include <SDL.h>

#include <algorithm>
#include <utility>

#include "engine/input/events.h"
#include "engine/input/key_hold.h"
#include "engine/speech/speech.h"
#include "engine/timer/timer.h"
#include "menu/menu.h"
#include "menu/menu_draw.h"
#include "menu/menu_internal.h"
#include "menu/menu_text.h"

namespace sorvel {

namespace {

// Keeps position inside the list (it may shrink while the menu runs).
void clamp_position(menu& m) {
  const int last = static_cast<int>(m.items.size()) - 1;
  if (m.position > last) {
    m.position = last;
    m.dirty = true;
  }
}

// The first-letter search for one typed key (none typed: nothing happens).
void first_letter_search(menu& m) {
  const double current_time = detail::wall_clock_seconds();
  if (current_time - m.last_input_time > m.input_timeout) {
    m.letter_input.clear();
    m.last_letter.clear();
    m.last_letter_count = 0;
  }
  int code = -1;
  for (int key = 0; key <= 255; ++key) {
    if (key_pressed(key)) {
      code = key;
      break;
    }
  }
  if (code < 0) return;
  const std::string key_char = detail::key_character(code);
  m.last_input_time = current_time;
  if (key_char == m.last_letter) {
    ++m.last_letter_count;
  } else {
    m.letter_input += key_char;
    m.last_letter = key_char;
    m.last_letter_count = 1;
  }

  auto starts_with = [&m](int index, const std::string& prefix) {
    // Kept indices from an earlier search may no longer name an entry.
    if (index < 0 || index >= static_cast<int>(m.items.size())) return false;
    return detail::lower(m.items[static_cast<std::size_t>(index)].text).starts_with(prefix);
  };
  std::vector<int> matching_indices;
  const auto match = [&] {
    matching_indices.clear();
    for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
      if (starts_with(i, m.letter_input)) matching_indices.push_back(i);
    }
  };
  match();
  // Letters typed quickly build a prefix; a letter that no entry's prefix
  // goes on with starts a search of its own, as if typed after a pause
  // ("r" then "s" finds an entry starting with "s", not nothing).
  if (matching_indices.empty() && m.letter_input != key_char) {
    m.letter_input = key_char;
    m.last_letter = key_char;
    m.last_letter_count = 1;
    match();
  }
  if (matching_indices.empty()) {
    m.last_matching_indices.clear();
    return;
  }
  bool cycle = m.last_letter_count > 1;
  if (!cycle && m.letter_input == key_char && !m.last_matching_indices.empty()) {
    cycle = std::any_of(m.last_matching_indices.begin(), m.last_matching_indices.end(),
                        [&](int index) { return starts_with(index, key_char); });
  }
  int new_position = matching_indices.front();
  if (cycle) {
    const auto at = std::find(matching_indices.begin(), matching_indices.end(), m.position);
    if (at != matching_indices.end() && std::next(at) != matching_indices.end()) new_position = *std::next(at);
  }
  m.position = new_position;
  m.at_edge = false;
  m._update_scroll();
  m.speak_item();
  m.last_matching_indices = std::move(matching_indices);
}

}  // namespace

menu_result menu::run(const std::string& intro, bool is_intro_tts, int starting_position) {
  hand_outer_to_keeper(false);
  screen = detail::shared_screen();
  if (items.empty()) return menu_result{0, std::nullopt, true};
  if (items.size() == 1) wrap = true;
  detail::setup_display(*this, intro);
  if (!music.empty()) detail::start_music(music);
  at_edge = false;
  const bool resume = intro == "prevmenu";
  if (!resume) {
    play(open_sound);
    // Only -1 or an entry's index is meaningful; anything else would name
    // no entry when the first one is announced.
    position = std::clamp(starting_position, -1, static_cast<int>(items.size()) - 1);
    _update_scroll();
  }
  std::shared_ptr<void> intro_sound;
  if (!intro.empty() && !resume) {
    if (!is_intro_tts) {
      intro_sound = detail::play_intro_sound(intro);
    } else if (starting_position == -1) {
      speak(intro);
    } else {
      speak(intro, false, false);
      // A starting position outside the list names no entry to announce.
      if (position >= 0 && position < static_cast<int>(items.size())) speak(return_speak_item(), false, false);
    }
  }
  timer windowchecktimer;
  timer menunavtimer;
  dirty = true;
  bool back_from_nested_run = false;
  spoken_intro = intro;
  auto announce_again = [&] {
    if (items.empty()) return;  // the run ends at once: nothing to come back to
    if (!spoken_intro.empty() && !resume) {
      if (is_intro_tts) {
        speak(spoken_intro, false, false);
      } else {
        intro_sound = detail::play_intro_sound(spoken_intro);
      }
    }
    if (position < 0 || position >= static_cast<int>(items.size())) return;
    const menu_item& item = items[static_cast<std::size_t>(position)];
    if (item.is_tts) {
      speak(return_speak_item(), false, false);
    } else {
      detail::play_item_sound(item.text);
    }
  };

  // Leaving the loop, whichever way, leaves the window blank, and the keys
  // of the last frame stay with this menu: the Enter that chose here, or
  // the Escape that left, must not act again in the frame, the question or
  // the menu that this one ran inside.
  struct leaving {
    menu& m;
    ~leaving() {
      detail::blank_screen(m);
      consume_events();
    }
  } on_leave{*this};
  ++runs_shown_.value;

  while (true) {
    if (dirty) draw();
    process_events();
    clamp_position(*this);
    if (key_holding(SDLK_END) && shift_is_down()) detail::master_volume_step(false);
    if (key_holding(SDLK_HOME) && shift_is_down()) detail::master_volume_step(true);
    const bool stick = detail::controller_present();
    if (stick && detail::hat() == std::pair{0, 0}) menunavtimer.force(180);
    if (detail::focus_muting_on() && windowchecktimer.elapsed() > 500) {
      windowchecktimer.restart();
      window_focus_check();
    }
    const std::uint64_t pump = pump_count();
    if (run_callbacks() || std::exchange(say_again, false)) back_from_nested_run = true;
    // A callback that pumped the events itself (a menu it ran, a wait for
    // the hat) has had this frame's keys already: acting on them again here
    // would choose in this menu with the Enter that chose in the other.
    if (pump_count() != pump) continue;
    if (back_from_nested_run) {
      // The player heard the other menu last: this one says again what it
      // is and where they stand, in its first frame of its own, once its
      // callbacks have brought its entries up to date.
      back_from_nested_run = false;
      announce_again();
    }
    if (key_holding(SDLK_PAGEUP)) detail::music_volume_step(1);
    if (key_holding(SDLK_PAGEDOWN)) detail::music_volume_step(-1);
    if (enable_up_and_down) {
      if (key_holding(SDLK_UP) || (stick && detail::hat() == std::pair{0, 1} && menunavtimer.elapsed() > 180)) {
        menunavtimer.restart();
        cycle(1);
      }
      if (key_holding(SDLK_DOWN) || (stick && detail::hat() == std::pair{0, -1} && menunavtimer.elapsed() > 180)) {
        menunavtimer.restart();
        cycle(2);
      }
    }
    if (enable_home_and_end && !shift_is_down()) {
      if (key_pressed(SDLK_HOME)) {
        at_edge = false;
        position = 0;
        _update_scroll();
        speak_item();
      }
      if (key_pressed(SDLK_END)) {
        at_edge = false;
        position = static_cast<int>(items.size()) - 1;
        _update_scroll();
        speak_item();
      }
    }
    if (position >= 0 &&
        (key_pressed(SDLK_RETURN) || key_pressed(SDLK_KP_ENTER) || (stick && detail::hat() == std::pair{1, 0})) &&
        select_with_enter) {
      waitjoyhat();
      play(enter_sound);
      // A callback took away the entry the player heard in this very frame:
      // choosing the entry that now stands nearest would be a guess.
      if (position >= static_cast<int>(items.size())) return menu_result{0, std::nullopt, false};
      const menu_item& chosen = items[static_cast<std::size_t>(position)];
      if (chosen.enabled) {
        menu_result result{position + 1, std::nullopt, false};
        if (return_type == menu_object) result.item = chosen;
        return result;
      }
    }
    // An empty list ends the run even where Escape is not allowed: there is
    // nothing left to choose.
    if (items.empty() ||
        (allow_escape && (key_pressed(SDLK_ESCAPE) || (stick && detail::hat() == std::pair{-1, 0})))) {
      waitjoyhat();
      play(escape_sound);
      return menu_result{0, std::nullopt, false};
    }
    if (enable_first_letter_navigation) first_letter_search(*this);
  }
}

bool menu::run_callbacks() {
  // A callback may run another menu on this same object (a server message
  // handled inside it opens one). The outer menu must not go on with the
  // inner menu's entries and options, so it is put back as it was. Each
  // callback is copied first: the callback may replace itself.
  // A nested call that reset the object and then showed nothing (a server
  // menu without entries) puts it back too, but this menu goes on as if
  // nothing had happened: the player heard nothing else in between.
  // The outer menu is kept only when a nested reset or run hands it over
  // (hand_outer_to_keeper): most frames open nothing, and a copy of a long
  // menu in each of them would cost the player every key.
  bool nested = false;
  auto guarded = [this, &nested](auto&& call) {
    const std::uint64_t shown = runs_shown_.value;
    struct keeping {
      menu& m;
      std::optional<menu>* outer_keeper;
      std::optional<menu> outer;
      explicit keeping(menu& owner) : m(owner), outer_keeper(std::exchange(owner.keeper_.kept, &outer)) {}
      ~keeping() { m.keeper_.kept = outer_keeper; }
      keeping(const keeping&) = delete;
      keeping& operator=(const keeping&) = delete;
    } keep(*this);
    call();
    if (keep.outer) {
      *this = std::move(*keep.outer);
      dirty = true;
    }
    if (runs_shown_.value != shown) nested = true;
  };
  if (auto first = callback) guarded([&] { first(*this); });
  if (auto second = callback2) guarded([&] { second(); });
  return nested;
}

}  // namespace sorvel
