#pragma once

// Texts in the player's language, and the web translation service.
//
// Language data is the text of a language file: lines "text=translation".
// In both parts "\n" stands for a line break and "\=" for an equals sign
// (the first unescaped "=" ends the text); blank lines and lines without an
// "=" are skipped.

#include <optional>
#include <string>
#include <vector>

#include "engine/util/translation_cache.h"

// Replaces the contents of `cache` with every entry of `lngdata`, text to
// translation (where the data gives a text twice, its first entry). Done
// once when language data arrives, so that each text then costs one hash
// lookup.
void load_translations(const std::string& lngdata, translation_cache& cache);

// The translation of `text` in `lngdata`; the text itself when the data has
// none. Answers, found or not, are kept in `cache`; a call with an empty
// `cache` first loads `lngdata` into it, so a caller that changes the data
// either loads it or empties the cache.
std::string translate(const std::string& text, const std::string& lngdata,
                      translation_cache& cache);

// ---- Web translation service ----------------------------------------------
// The service's time limit per request, in milliseconds.
inline constexpr long translation_timeout_ms = 8000;

// A LibreTranslate-style service at KALVORA_TRANSLATE (base address, no
// trailing slash): GET /languages, POST /translate. Every call is bounded in
// time and answer size and never throws: a failure gives no value (or an
// empty list) and one line on stderr.

// One language the service offers: its code (what google_translate is
// given and what the settings keep) and its name (what the player hears).
struct translation_language {
  std::string code;
  std::string name;
};

// The languages the service offers, in its order.
std::vector<translation_language> google_get_translation_language_list(
    long timeout_ms = translation_timeout_ms);
// Their names only.
std::vector<std::string> google_get_translation_languages(
    long timeout_ms = translation_timeout_ms);

// The code of a language stored by its name (as earlier versions stored
// it) once this run has loaded the language list; otherwise, and for a
// code or an unknown name, the text itself.
std::string translation_language_code(const std::string& language);

// `text` translated from `source` to `target` (each a language code, or a
// name from the list above; "auto" detects the source); no value on any
// failure. A language the list at hand lacks (none is at hand after a
// start) has the list fetched first, with the same time limit, so that a
// name is sent as its code.
std::optional<std::string> google_translate(const std::string& source, const std::string& target,
                                            const std::string& text,
                                            long timeout_ms = translation_timeout_ms);

