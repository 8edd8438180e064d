/*
 * Translating hands the text back unchanged, asking for the languages throws std::runtime_error,
 * and dropping an item does nothing.
 */
#include "game/menus/pending_world.h"

#include <stdexcept>

std::optional<std::string> google_translate(const std::string&, const std::string&, const std::string& text) {
  return text;
}
std::vector<std::string> google_get_translation_languages() { throw std::runtime_error("no translation module"); }
std::string translate(const std::string& text) { return text; }
void dropitem(const std::string&, bool) {}
