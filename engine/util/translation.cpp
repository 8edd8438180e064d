#include "engine/util/translation.h"

std::string translate(const std::string& text, const std::string&, translation_cache&) {
  return text;
}
std::vector<std::string> google_get_translation_languages() { return {}; }
std::optional<std::string> google_translate(const std::string&, const std::string&,
                                            const std::string&) {
  return std::nullopt;
}
