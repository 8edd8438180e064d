#include "engine/util/buffer.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <future>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/util/atomic_file.h"

namespace {

// The buffer that gets a copy of every item.
const std::string collector = "all";

std::vector<message_buffer> own_buffers;
int own_bufferpos = 0;
std::vector<message_buffer>* attached_buffers = &own_buffers;
int* attached_bufferpos = &own_bufferpos;

buffer_outputs outputs;

// The autosave: where, whether a change waits, and when the last write was.
constexpr std::chrono::seconds autosave_interval{1};
std::string autosave_path;
bool unsaved = false;
std::chrono::steady_clock::time_point last_save{};
// The write in progress. Encoding and writing a few thousand items takes
// tens of milliseconds, so the frame hands a copy of the buffers to a worker
// and goes on; it only waits at exit or when the path changes.
std::future<bool> writing;

// Takes the result of a write that has ended (or waits for it): a write that
// failed leaves its change waiting, to be tried again.
void settle_write(bool wait) {
  if (!writing.valid()) return;
  if (!wait && writing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  if (!writing.get()) unsaved = true;
}

void start_write() {
  last_save = std::chrono::steady_clock::now();
  unsaved = false;
  writing = std::async(std::launch::async, [path = autosave_path, snapshot = buffer_list()] {
    return buffers_save(path, snapshot);
  });
}

void changed() {
  unsaved = true;
  buffers_save_due();
}

void append(message_buffer& b, const std::string& text) {
  if (b.items.size() >= max_buffer_items) {
    const auto drop = b.items.size() - max_buffer_items + 1;
    b.items.erase(b.items.begin(), b.items.begin() + static_cast<std::ptrdiff_t>(drop));
    b.pos = std::max(0, b.pos - static_cast<int>(drop));
  }
  b.items.push_back(text);
}

void say(const std::string& text) {
  if (outputs.speak) outputs.speak(text);
}
void cue(const std::function<void()>& sound) {
  if (sound) sound();
}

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
  if (!current()) return;
  int& index = buffer_current();
  const int last = static_cast<int>(list.size()) - 1;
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
  if (target) append(*target, text);
  if (name != collector)
    if (message_buffer* all = find_buffer(collector)) append(*all, text);
  if (!target || !target->muted.value_or(false)) say(text);
  changed();
}

void firstbuffer() { move_buffer_to(0); }
void lastbuffer() { move_buffer_to(static_cast<int>(buffer_list().size()) - 1); }
void bufferleft() { move_buffer_to(buffer_current() - 1); }
void bufferright() { move_buffer_to(buffer_current() + 1); }

void prevbufferitem() {
  if (message_buffer* b = current()) move_item_to(b->pos - 1);
}
void nextbufferitem() {
  if (message_buffer* b = current()) move_item_to(b->pos + 1);
}
void topbufferitem() { move_item_to(0); }
void bottombufferitem() {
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
    if (b.muted) record["muted"] = *b.muted;
    list.push_back(std::move(record));
  }
  // Received texts may hold bytes that are not UTF-8: written as U+FFFD.
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<message_buffer>> buffers_decode(const std::string& bytes) {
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
    if (!record.contains("name") || !record.contains("items") || !record.contains("pos"))
      return std::nullopt;
    b.pos = b.items.empty() ? 0 : std::min(b.pos, static_cast<int>(b.items.size()) - 1);
    out.push_back(std::move(b));
  }
  return out;
}

bool buffers_save(const std::string& path, const std::vector<message_buffer>& buffers) {
  std::string error;
  if (write_file_atomic(path, buffers_encode(buffers), 0600, &error)) return true;
  std::cerr << "message buffers: not saved: " << error << '\n';
  return false;
}

void buffers_autosave(const std::string& path) {
  settle_write(true);
  autosave_path = path;
  unsaved = false;
  last_save = {};
}

void buffers_save_due() {
  settle_write(false);
  if (!unsaved || autosave_path.empty() || writing.valid()) return;
  if (std::chrono::steady_clock::now() - last_save < autosave_interval) return;
  start_write();
}

void buffers_save_now() {
  settle_write(true);
  if (!unsaved || autosave_path.empty()) return;
  last_save = std::chrono::steady_clock::now();
  unsaved = !buffers_save(autosave_path, buffer_list());
}

void buffers_saved() { settle_write(true); }
