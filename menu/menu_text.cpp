/*
 * Brings entry texts and typed key codes to the same lower-case UTF-8 form, so that the
 * first-letter search can compare them byte by byte. Both lower and key_character go through
 * lower_code and utf8, which keeps the two sides in step.
 */
#include "menu/menu_text.h"

namespace sorvel::detail {

namespace {

// Two bytes are enough because callers pass at most 0xFF: 0xE9 becomes 0xC3 0xA9.
std::string utf8(unsigned code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

unsigned lower_code(unsigned code) {
  if (code >= 'A' && code <= 'Z') return code + 32;
  // Latin-1 capitals À..Þ, except the multiplication sign.
  if (code >= 0xC0 && code <= 0xDE && code != 0xD7) return code + 32;
  return code;
}

}  // namespace

std::string lower(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(lower_code(c));
    } else if (c == 0xC3 && i + 1 < text.size()) {
      // U+00C0..U+00FF is 0xC3 followed by 0x80..0xBF.
      const auto next = static_cast<unsigned char>(text[i + 1]);
      // For 0xC3 0x89, the low six bits give 9, so the code is 0xC9; it is lowered to 0xE9 and
      // written as 0xC3 0xA9.
      out += utf8(lower_code(0xC0u + (next & 0x3Fu)));
      ++i;
    } else {
      // Bytes of other characters pass through unchanged, so those letters keep their case.
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string first_letter(const std::string& text) {
  if (text.empty()) return "";
  // The lead byte tells how many bytes the character takes; substr stops at the end of a text cut
  // short.
  std::size_t length = 1;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return lower(text.substr(0, length));
}

std::string key_character(int code) { return utf8(lower_code(static_cast<unsigned>(code) & 0xFFu)); }

}  // namespace sorvel::detail
