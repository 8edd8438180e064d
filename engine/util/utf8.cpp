#include "engine/util/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Length of the well-formed sequence starting at text[i], or 0 when the
// bytes there do not start one (the ranges of the Unicode standard's table
// of well-formed UTF-8 byte sequences).
size_t sequence_length(std::string_view text, size_t i) {
  auto byte = [&](size_t k) -> unsigned { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0x100; };
  auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
  unsigned b0 = byte(i);
  if (b0 < 0x80) return 1;
  unsigned b1 = byte(i + 1);
  if (in(b0, 0xC2, 0xDF)) return in(b1, 0x80, 0xBF) ? 2 : 0;
  unsigned lo = 0x80, hi = 0xBF;
  if (b0 == 0xE0) lo = 0xA0;
  if (b0 == 0xED) hi = 0x9F;
  if (b0 == 0xF0) lo = 0x90;
  if (b0 == 0xF4) hi = 0x8F;
  if (in(b0, 0xE0, 0xEF)) return in(b1, lo, hi) && in(byte(i + 2), 0x80, 0xBF) ? 3 : 0;
  if (in(b0, 0xF0, 0xF4))
    return in(b1, lo, hi) && in(byte(i + 2), 0x80, 0xBF) && in(byte(i + 3), 0x80, 0xBF) ? 4 : 0;
  return 0;
}

// How many bytes one replacement character stands for: the longest prefix of
// a sequence that could still have become valid, at least one byte.
size_t bad_length(const std::string& text, size_t i) {
  for (size_t keep = 3; keep > 1; --keep) {
    if (i + keep > text.size()) continue;
    // A truncated sequence: its first bytes are valid, padded it would be.
    std::string probe = text.substr(i, keep) + std::string(4 - keep, '\x80');
    size_t n = sequence_length(probe, 0);
    if (n > keep) return keep;
  }
  return 1;
}

// Bytes from the start that form well-formed UTF-8.
size_t valid_prefix(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // Plain ASCII, most of every text (a whole map, say), is passed over
    // eight bytes at a time.
    std::uint64_t word;
    while (i + sizeof word <= text.size()) {
      std::memcpy(&word, text.data() + i, sizeof word);
      if (word & 0x8080808080808080ULL) break;
      i += sizeof word;
    }
    if (i == text.size()) break;
    size_t n = sequence_length(text, i);
    if (n == 0) break;
    i += n;
  }
  return i;
}

}  // namespace

bool is_utf8(std::string_view text) { return valid_prefix(text) == text.size(); }

std::string valid_utf8(std::string text) {
  size_t i = valid_prefix(text);
  if (i == text.size()) return text;

  std::string out = text.substr(0, i);
  while (i < text.size()) {
    size_t n = sequence_length(text, i);
    if (n) {
      out.append(text, i, n);
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      i += bad_length(text, i);
    }
  }
  return out;
}
