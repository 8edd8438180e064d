/*
 * Keeps the entries in one list in the order they were added, and finds them through a separate
 * table of slots, probed one after another from the low bits of the text's hash. Plain lookups go
 * straight to `locate`; the calls that may add go through `slot_for`, which grows the table first,
 * and then `fill`. A slot refers to an entry by its position, so entries must not be removed or
 * reordered on their own. Pointers and references given out lead into the list, and adding an
 * entry may invalidate them.
 */
#include "engine/util/translation_cache.h"

#include <functional>
#include <stdexcept>

namespace {

std::uint32_t text_hash(std::string_view text) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
}

}  // namespace

translation_cache::translation_cache(std::initializer_list<entry> entries) {
  reserve(entries.size());
  for (const entry& e : entries) emplace(e.first, e.second);
}

void translation_cache::clear() {
  entries_.clear();
  slots_.clear();
}

void translation_cache::reserve(std::size_t count) {
  entries_.reserve(count);
  if (count * 2 > slots_.size()) grow(count);
}

// A table of slots for `count` entries, at most a quarter in use, with
// every entry filed anew.
void translation_cache::grow(std::size_t count) {
  // For 9 entries the size doubles from 16 to 64, the first power of two not below 36.
  std::size_t size = 16;
  while (size < count * 4) size *= 2;
  std::vector<slot> old;
  old.swap(slots_);
  slots_.assign(size, slot{});
  const std::size_t mask = size - 1;
  for (const slot& s : old) {
    if (s.index == 0) continue;
    // The stored hash is enough to file a slot again, so no text is read. Entries are already
    // distinct, so the first empty slot will do.
    std::size_t i = s.hash & mask;
    while (slots_[i].index != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

// The slot that holds `text`, or the empty slot where it would go.
std::size_t translation_cache::locate(std::string_view text, std::uint32_t hash) const {
  // The table must not be empty here: the mask would wrap round. The search ends because at least
  // half the slots are empty.
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].index != 0 &&
         !(slots_[i].hash == hash && entries_[slots_[i].index - 1].first == text))
    i = (i + 1) & mask;
  return i;
}

const std::string* translation_cache::find(std::string_view text) const {
  if (slots_.empty()) return nullptr;
  const slot& s = slots_[locate(text, text_hash(text))];
  return s.index == 0 ? nullptr : &entries_[s.index - 1].second;
}

const std::string& translation_cache::at(std::string_view text) const {
  const std::string* found = find(text);
  if (!found) throw std::out_of_range("translation_cache: no entry for the text");
  return *found;
}

// The slot of `text`, with room made for one more entry.
std::size_t translation_cache::slot_for(std::string_view text, std::uint32_t hash) {
  // Growing comes before locating, since it moves the slots and would make a position found
  // earlier wrong. With 16 slots the ninth entry triggers it: 18 > 16.
  if ((entries_.size() + 1) * 2 > slots_.size()) grow(entries_.size() + 1);
  return locate(text, hash);
}

// Files a new entry in the empty slot `slot_for` gave; its translation.
std::string& translation_cache::fill(std::size_t slot, std::uint32_t hash, std::string text,
                                     std::string translation) {
  entries_.emplace_back(std::move(text), std::move(translation));
  // The size after the append is the entry's position plus one, which keeps 0 free for empty
  // slots.
  slots_[slot] = {hash, static_cast<std::uint32_t>(entries_.size())};
  return entries_.back().second;
}

bool translation_cache::emplace(std::string text, std::string translation) {
  const std::uint32_t hash = text_hash(text);
  const std::size_t i = slot_for(text, hash);
  if (slots_[i].index != 0) return false;
  fill(i, hash, std::move(text), std::move(translation));
  return true;
}

std::string& translation_cache::operator[](std::string_view text) {
  const std::uint32_t hash = text_hash(text);
  const std::size_t i = slot_for(text, hash);
  if (slots_[i].index != 0) return entries_[slots_[i].index - 1].second;
  return fill(i, hash, std::string(text), std::string());
}

const std::string& translation_cache::answer(std::string_view text) {
  const std::uint32_t hash = text_hash(text);
  const std::size_t i = slot_for(text, hash);
  if (slots_[i].index != 0) return entries_[slots_[i].index - 1].second;
  return fill(i, hash, std::string(text), std::string(text));
}

bool operator==(const translation_cache& a, const translation_cache& b) {
  if (a.size() != b.size()) return false;
  // Texts are unique within a table, so with equal sizes one direction of comparison is enough.
  for (const auto& [text, translation] : a.entries_) {
    const std::string* other = b.find(text);
    if (!other || *other != translation) return false;
  }
  return true;
}
