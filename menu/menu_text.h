#pragma once

// Text helpers of the audio menu's first-letter search. Entry texts are
// UTF-8; lower-casing covers ASCII and the Latin-1 letters, which is what
// a key code up to 255 can name.

#include <string>

namespace sorvel::detail {

// `text` with ASCII and Latin-1 capitals made small.
std::string lower(const std::string& text);
// The first character of `text`, lower-cased ("" for an empty text).
std::string first_letter(const std::string& text);
// A key code from 0 to 255 as a lower-cased UTF-8 character.
std::string key_character(int code);

}  // namespace sorvel::detail
