#pragma once

// The texts of a language with their translations, and the answers given
// for texts the language lacks: a flat hash table over one list of
// entries. A lookup hashes the text once and reads a compact array of
// slots; the text itself is compared only where its hash matches, so a
// table of thousands of entries costs a text hardly more than an empty one.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class translation_cache {
 public:
  using entry = std::pair<std::string, std::string>;  // text, translation

  translation_cache() = default;
  translation_cache(std::initializer_list<entry> entries);

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  void clear();
  // Room for `count` entries without growing.
  void reserve(std::size_t count);

  // The translation of `text`; nullptr when the table has none.
  const std::string* find(std::string_view text) const;
  // As `find`, but a missing text throws std::out_of_range.
  const std::string& at(std::string_view text) const;
  // Adds the entry unless the text has one already (which then stays);
  // true when added.
  bool emplace(std::string text, std::string translation);
  // The translation of `text`, added empty when missing.
  std::string& operator[](std::string_view text);
  // The translation of `text`; where there is none, the text itself, which
  // is added as its own translation. One hash and one probe either way.
  const std::string& answer(std::string_view text);

  // The same texts with the same translations, in any order.
  friend bool operator==(const translation_cache& a, const translation_cache& b);

 private:
  // A slot holds the low half of a text's hash and its entry's number
  // plus one (0: an empty slot).
  struct slot {
    std::uint32_t hash = 0;
    std::uint32_t index = 0;
  };
  std::vector<entry> entries_;
  std::vector<slot> slots_;  // a power of two long, at most half in use

  std::size_t locate(std::string_view text, std::uint32_t hash) const;
  std::size_t slot_for(std::string_view text, std::uint32_t hash);
  std::string& fill(std::size_t slot, std::uint32_t hash, std::string text, std::string translation);
  void grow(std::size_t count);
};
