/*
 * Cuts, searches and converts text held as UTF-8 bytes. Searching works on bytes, while the counts
 * callers give and get are in characters; `char_bytes` sets the step between the two, and
 * `byte_offset` and `char_count` walk from the start of the text with it, so their cost grows with
 * the distance. Numbers are first checked against a strict decimal form and only then converted.
 */
#include "engine/util/variable_management.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace {

// Length in bytes of the character that starts at s[i]: a well-formed UTF-8
// sequence counts whole, any other byte alone.
std::size_t char_bytes(const std::string& s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is
  // 0xE, so three. A stray continuation byte falls through to 1.
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text counts byte by byte, which also keeps the loop below
  // inside the string.
  if (i + len > s.size()) return 1;
  for (std::size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return len;
}

// Byte offset of character number `count` (the text's size when it has
// fewer characters).
std::size_t byte_offset(const std::string& s, int count) {
  std::size_t i = 0;
  for (int n = 0; n < count && i < s.size(); ++n) i += char_bytes(s, i);
  return i;
}

// Characters that start before byte `end`. In "éa" the "a" is at byte 2, which gives 1, its
// character position.
int char_count(const std::string& s, std::size_t end) {
  int n = 0;
  for (std::size_t i = 0; i < end && i < s.size(); i += char_bytes(s, i)) ++n;
  return n;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<std::string> string_split(const std::string& text, const std::string& separator,
                                      bool /*full_separator*/) {
  if (separator.empty()) return {text};
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;
       start = at + separator.size())
    pieces.push_back(text.substr(start, at - start));
  // The rest after the last separator is added even when empty, so there is one more piece than
  // separators: "a," gives "a" and "".
  pieces.push_back(text.substr(start));
  return pieces;
}

std::string string_replace(const std::string& text, const std::string& find,
                           const std::string& replacement, bool all) {
  if (find.empty()) return text;
  std::string out;
  std::size_t start = 0;
  // The search goes on in the original text, past the match, so a replacement that contains `find`
  // is not replaced again: "a" by "aa" turns "aba" into "aabaa".
  for (std::size_t at; (at = text.find(find, start)) != std::string::npos;) {
    out.append(text, start, at - start).append(replacement);
    start = at + find.size();
    if (!all) break;
  }
  return out.append(text, start, std::string::npos);
}

int string_contains(const std::string& text, const std::string& part, int occurrence) {
  if (part.empty() || occurrence < 1) return -1;
  std::size_t at = text.find(part);
  // Moving on by one byte lets occurrences overlap: the second "aa" in "aaa" is at position 1.
  for (int n = 1; n < occurrence && at != std::string::npos; ++n) at = text.find(part, at + 1);
  return at == std::string::npos ? -1 : char_count(text, at);
}

int string_len(const std::string& text) { return char_count(text, text.size()); }

std::string string_left(const std::string& text, int count) {
  if (count <= 0) return "";
  return text.substr(0, byte_offset(text, count));
}

std::string string_right(const std::string& text, int count) {
  if (count <= 0) return "";
  // For the last 2 characters of "héllo", 5 - 2 = 3 are skipped, which is 4 bytes, leaving "lo".
  const int skip = string_len(text) - count;
  return skip <= 0 ? text : text.substr(byte_offset(text, skip));
}

std::string string_trim_left(const std::string& text, int count) {
  if (count <= 0) return text;
  // A count beyond the end stops at the text's size, where substr gives "" and does not throw.
  return text.substr(byte_offset(text, count));
}

bool string_is_digits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

double string_to_number(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  const std::string s = text.substr(b, e - b);

  // Only plain decimal notation: the library parsers would also take
  // "inf", "nan" or hexadecimal.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Digits on both sides of the point are counted together, so "5." and ".5" pass but "." does
  // not.
  std::size_t digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++digits;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++digits;
  if (digits > 0 && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t exp_start = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    // An exponent is taken only with at least one digit. In "1e" the position stays at the "e",
    // and the check below rejects the text.
    if (j > exp_start) i = j;
  }
  if (digits == 0 || i != s.size())
    throw std::invalid_argument("not a number: \"" + text.substr(0, 40) + "\"");

  // from_chars ignores the locale (a decimal comma would break strtod) but
  // takes no '+'.
  const std::size_t from = s[0] == '+' ? 1 : 0;
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data() + from, s.data() + s.size(), value);
  // Text of the right form can still fail here: "1e999" does not fit a double.
  if (ec != std::errc() || end != s.data() + s.size())
    throw std::invalid_argument("number out of range: \"" + text.substr(0, 40) + "\"");
  return value;
}
