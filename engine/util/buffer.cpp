/*
 * Keeps lists of received texts within fixed bounds, lets the player step through them, and
 * converts them to and from JSON. The browsing code reaches the list and its current index through
 * two pointers, which buffer_attach can redirect to the caller's own. An added text is cut,
 * appended, reported to the saving code and then spoken whole. A move settles the new position
 * first, then reports the change, plays a cue and speaks. Speech and sound leave through hooks.
 */
#include "engine/util/buffer.h"

#include <algorithm>
#include <cstddef>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/util/atomic_file.h"
#include "engine/util/buffer_saving.h"

namespace {

// The buffer that gets a copy of every item.
const std::string collector = "all";

std::vector<message_buffer> own_buffers;
int own_bufferpos = 0;
// Both pointers are borrowed after buffer_attach, so the caller's list and index must outlive
// their use here.
std::vector<message_buffer>* attached_buffers = &own_buffers;
int* attached_bufferpos = &own_bufferpos;

buffer_outputs outputs;

void changed() { buffer_saving_changed(); }

void say(const std::string& text) {
  if (outputs.speak) outputs.speak(text);
}
void cue(const std::function<void()>& sound) {
  if (sound) sound();
}

// The result points into the vector: it holds only until a buffer is added or the list is
// replaced.
message_buffer* find_buffer(const std::string& name) {
  for (auto& b : buffer_list())
    if (b.name == name) return &b;
  return nullptr;
}

// The current buffer, with its item position kept inside its items; none
// when there are no buffers. A current index that left the list (the caller
// replaced the list) is brought back into it.
message_buffer* current() {
  auto& list = buffer_list();
  if (list.empty()) return nullptr;
  int& index = buffer_current();
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  message_buffer& b = list[static_cast<std::size_t>(index)];
  b.pos = b.items.empty() ? 0 : std::clamp(b.pos, 0, static_cast<int>(b.items.size()) - 1);
  return &b;
}

// Points at the stored text, so it is good only while that item stays in the buffer.
const std::string* current_item() {
  message_buffer* b = current();
  if (!b || b->items.empty()) return nullptr;
  return &b->items[static_cast<std::size_t>(b->pos)];
}

void speak_item(const message_buffer& b) {
  say(b.items.empty() ? std::string("empty") : b.items[static_cast<std::size_t>(b.pos)]);
}

void move_buffer_to(int target) {
  auto& list = buffer_list();
  // Called for its effect too: it brings a stale index into range before the index is compared
  // with the target.
  if (!current()) return;
  int& index = buffer_current();
  const int last = static_cast<int>(list.size()) - 1;
  // A target equal to the index counts as an edge, so firstbuffer() on the first buffer plays the
  // edge cue. With three buffers and index 2, target 3 is an edge and the index stays 2.
  const bool edge = target < 0 || target > last || target == index;
  index = std::clamp(target, 0, last);
  changed();
  cue(edge ? outputs.play_edge : outputs.play_move);
  message_buffer* b = current();
  say(b->items.empty() ? b->name + ": empty"
                       : b->name + ": " + b->items[static_cast<std::size_t>(b->pos)]);
}

void move_item_to(int target) {
  message_buffer* b = current();
  if (!b) return;
  const int last = static_cast<int>(b->items.size()) - 1;
  const bool edge = b->items.empty() || target < 0 || target > last || target == b->pos;
  // Without items `last` is -1, and std::clamp needs its low bound not above its high one, so the
  // position is left alone.
  if (!b->items.empty()) b->pos = std::clamp(target, 0, last);
  changed();
  cue(edge ? outputs.play_edge : outputs.play_move);
  speak_item(*b);
}

}  // namespace

void buffer_attach(std::vector<message_buffer>& buffers, int& bufferpos) {
  attached_buffers = &buffers;
  attached_bufferpos = &bufferpos;
}

std::vector<message_buffer>& buffer_list() { return *attached_buffers; }
int& buffer_current() { return *attached_bufferpos; }
buffer_outputs& buffer_hooks() { return outputs; }

void create_buffer(const std::string& name) {
  if (find_buffer(name)) return;
  buffer_list().push_back(message_buffer{name, false, {}, 0});
  changed();
}

void add_buffer_item(const std::string& name, const std::string& text) {
  message_buffer* target = find_buffer(name);
  const std::string kept = buffer_item_text(text);
  auto add_to = [&kept](message_buffer& b) {
    buffer_append(b, kept);
    buffer_saving_added(b.name, kept);
  };
  if (target) add_to(*target);
  // When the named buffer is the collector itself, it already has the item; a second pass would
  // store it twice.
  if (name != collector)
    if (message_buffer* all = find_buffer(collector)) add_to(*all);
  // An unknown name or a missing mute flag counts as unmuted, so the text is spoken.
  if (!target || !target->muted.value_or(false)) say(text);
  changed();
}

std::string buffer_item_text(std::string_view text) {
  if (text.size() <= max_buffer_item_bytes) return std::string(text);
  // text[cut] is the first byte left out. If it continues a character, the cut moves back to where
  // that character starts: a three-byte one starting at byte 16383 is dropped whole, leaving 16383
  // bytes.
  std::size_t cut = max_buffer_item_bytes;
  // Back to the first byte of the sequence the cut falls in.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut));
}

bool buffer_append(message_buffer& b, std::string text) {
  if (b.bytes == 0 || b.items.empty()) {
    b.bytes = 0;
    for (const auto& item : b.items) b.bytes += item.size();
  }
  std::size_t drop = 0;
  std::size_t bytes = b.bytes;
  // Counts what must go before erasing, so the erase happens once. With 5000 items held, one is
  // dropped, and the new text makes 5000 again. The std::min keeps the unsigned count from
  // wrapping below zero.
  while (drop < b.items.size() &&
         (b.items.size() - drop >= max_buffer_items || bytes + text.size() > max_buffer_bytes))
    bytes -= std::min(bytes, b.items[drop++].size());
  if (drop > 0) {
    b.items.erase(b.items.begin(), b.items.begin() + static_cast<std::ptrdiff_t>(drop));
    // Indexes shift down by the number dropped: position 10 after three drops becomes 7, while
    // position 1 becomes 0.
    b.pos = std::max(0, b.pos - static_cast<int>(drop));
  }
  b.bytes = bytes + text.size();
  b.items.push_back(std::move(text));
  return drop > 0;
}

void bound_buffer(message_buffer& b) {
  std::size_t bytes = 0, keep = 0;
  // Walks from the newest item back and stops at the first that does not fit, so what is kept is
  // an unbroken run of the latest texts. Each item is cut before it is measured.
  for (auto it = b.items.rbegin(); it != b.items.rend(); ++it) {
    if (it->size() > max_buffer_item_bytes) *it = buffer_item_text(*it);
    if (keep == max_buffer_items || bytes + it->size() > max_buffer_bytes) break;
    bytes += it->size();
    ++keep;
  }
  const std::size_t drop = b.items.size() - keep;
  if (drop > 0) {
    b.items.erase(b.items.begin(), b.items.begin() + static_cast<std::ptrdiff_t>(drop));
    b.pos = std::max(0, b.pos - static_cast<int>(drop));
  }
  // Leaves an exact count, so the next buffer_append need not add up the items again.
  b.bytes = bytes;
}

void firstbuffer() { move_buffer_to(0); }
void lastbuffer() { move_buffer_to(static_cast<int>(buffer_list().size()) - 1); }
void bufferleft() { move_buffer_to(buffer_current() - 1); }
void bufferright() { move_buffer_to(buffer_current() + 1); }

void prevbufferitem() {
  // current() has already pulled the position into range, so the step starts from a real item.
  if (message_buffer* b = current()) move_item_to(b->pos - 1);
}
void nextbufferitem() {
  if (message_buffer* b = current()) move_item_to(b->pos + 1);
}
void topbufferitem() { move_item_to(0); }
void bottombufferitem() {
  // For an empty buffer the target is -1, which move_item_to treats as an edge and speaks as
  // "empty".
  if (message_buffer* b = current()) move_item_to(static_cast<int>(b->items.size()) - 1);
}

void copy_buffer_item() {
  if (const std::string* item = current_item(); item && outputs.copy) outputs.copy(*item);
}

void translate_buffer_item() {
  if (const std::string* item = current_item(); item && outputs.translate)
    outputs.translate(*item);
}

void quote() {
  if (const std::string* item = current_item(); item && outputs.quote) outputs.quote(*item);
}

std::string buffers_encode(const std::vector<message_buffer>& buffers) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& b : buffers) {
    nlohmann::json record = {{"name", b.name}, {"items", b.items}, {"pos", b.pos}};
    // Left out when it has no value, so that a record without the flag reads back the same way.
    if (b.muted) record["muted"] = *b.muted;
    list.push_back(std::move(record));
  }
  // Received texts may hold bytes that are not UTF-8: written as U+FFFD.
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<message_buffer>> buffers_decode(const std::string& bytes) {
  // With exceptions off, malformed text gives a discarded value, which the next check turns into
  // no result.
  const nlohmann::json list = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (list.is_discarded() || !list.is_array()) return std::nullopt;

  std::vector<message_buffer> out;
  out.reserve(list.size());
  for (const auto& record : list) {
    if (!record.is_object()) return std::nullopt;
    message_buffer b;
    for (const auto& [key, value] : record.items()) {
      if (key == "name" && value.is_string()) {
        b.name = value.get<std::string>();
      } else if (key == "muted" && value.is_boolean()) {
        b.muted = value.get<bool>();
      } else if (key == "pos" && value.is_number_integer()) {
        const auto pos = value.get<long long>();
        // Limited before narrowing to int: 5000000000 becomes 1073741824 rather than an unrelated
        // number, and is brought to the last item below.
        b.pos = static_cast<int>(std::clamp<long long>(pos, 0, 1LL << 30));
      } else if (key == "items" && value.is_array()) {
        for (const auto& item : value) {
          if (!item.is_string()) return std::nullopt;
          b.items.push_back(item.get<std::string>());
        }
      } else {
        return std::nullopt;
      }
    }
    // The loop judges only the members that are present, so missing ones have to be caught here.
    if (!record.contains("name") || !record.contains("items") || !record.contains("pos"))
      return std::nullopt;
    // Must come before bound_buffer, which subtracts the dropped items from the position. With
    // 6000 short items and position 9999, this gives 5999, and dropping 1000 gives 4999, the last
    // one kept; unclamped, it would end at 8999, outside the list.
    b.pos = b.items.empty() ? 0 : std::min(b.pos, static_cast<int>(b.items.size()) - 1);
    bound_buffer(b);
    out.push_back(std::move(b));
  }
  return out;
}

bool buffers_save(const std::string& path, const std::vector<message_buffer>& buffers) {
  std::string error;
  // Mode 0600 lets only the file's owner read or write the saved messages.
  if (write_file_atomic(path, buffers_encode(buffers), 0600, &error)) return true;
  std::cerr << "message buffers: not saved: " << error << '\n';
  return false;
}
