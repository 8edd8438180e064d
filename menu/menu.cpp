/*
 * Keeps the entry list of a menu and its life cycle between runs. The add operations grow items
 * and first_letters together and mark the menu dirty for repainting. A reset inside a callback
 * first saves the outer menu through the keeper, then replaces the object's state and registers it
 * as last reset.
 */
#include "menu/menu.h"

#include <stdexcept>

#include "engine/sound/sound_pool.h"
#include "menu/menu_internal.h"
#include "menu/menu_text.h"
#include "menu/menu_registry.h"

namespace sorvel {

menu_item::menu_item(std::string text_, std::string name_, bool is_tts_, bool enabled_)
    : text(std::move(text_)), name(std::move(name_)), is_tts(is_tts_), enabled(enabled_) {}

menu::menu(const menu_options& options) : menu_options(options), pool(std::make_shared<SoundPool>()) {}

menu::~menu() { detail::forget_menu(this); }

void menu::reset(bool /*completely*/) {
  hand_outer_to_keeper(true);
  // Everything returns to a menu built with no options; a fresh sound pool
  // replaces the old one.
  *this = menu();
  detail::remember_reset(this);
}

void menu::hand_outer_to_keeper(bool give_away) {
  std::optional<menu>* kept = keeper_.kept;
  // The first state handed over wins: later resets or runs in the same callback must not overwrite
  // the outer menu.
  if (!kept || kept->has_value()) return;
  if (give_away) {
    // Moving empties this object, which is sound only because reset assigns a new menu straight
    // afterwards.
    kept->emplace(std::move(*this));
  } else {
    kept->emplace(*this);
  }
}

void menu::add_item_tts(const std::string& text, const std::string& name, std::optional<bool> enabled) {
  if (text.empty()) return;
  std::string translated_text = detail::translate_text(text);
  items.emplace_back(translated_text, name, true, enabled.value_or(false));
  // Taken from the translated text, so the letter typed matches what the player hears.
  first_letters.push_back(detail::first_letter(translated_text));
  dirty = true;
}

void menu::add_item(const std::string& file, const std::string& name, std::optional<bool> enabled) {
  items.emplace_back(file, name, false, enabled.value_or(false));
  first_letters.push_back(detail::first_letter(file));
  dirty = true;
}

namespace {

// With three entries, index 1 gives place 0, index 0 gives -1 + 3 = 2 (the last), and -2 gives 0;
// -3 stays negative and throws. The long long arithmetic keeps the subtraction from overflowing.
const menu_item& item_at(const std::vector<menu_item>& items, int index) {
  const long long n = static_cast<long long>(items.size());
  long long place = static_cast<long long>(index) - 1;
  if (place < 0) place += n;
  if (place < 0 || place >= n) {
    throw std::out_of_range("menu: no entry at index " + std::to_string(index) + " of " + std::to_string(n));
  }
  return items[static_cast<std::size_t>(place)];
}

}  // namespace

std::string menu::get_item_name(int index) const { return item_at(items, index).name; }

std::string menu::get_item_text(int index) const { return item_at(items, index).text; }

}  // namespace sorvel
