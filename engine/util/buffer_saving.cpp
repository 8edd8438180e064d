// Saving the message buffers: the whole file now and then, and between, a
// journal of what each save changed, so a save costs what changed.
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <cstring>
#include <future>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/util/atomic_file.h"
#include "engine/util/buffer.h"
#include "engine/util/buffer_saving.h"
#include "engine/util/file_directories.h"

namespace {

// A buffer's name, mute flag and position as a save found them.
struct buffer_state {
  std::string name;
  std::optional<bool> muted;
  int pos = 0;
};

// What one buffer gained since the last save: its new texts, held within
// the same bounds as the buffer itself. `replaced`: the new texts pushed
// out everything it held before.
struct buffer_gain {
  message_buffer added;  // named like the buffer
  bool replaced = false;
};

// One save's changes: every buffer as it stands (order, flags, positions)
// and what the buffers gained.
struct change_record {
  std::vector<buffer_state> buffers;
  std::vector<buffer_gain> gains;
};

// The journal's first line: this text and the digest of the file whose
// changes follow.
constexpr std::string_view journal_magic = "kalvora buffers journal 1 ";
// The journal may grow as large as the file before the file is written
// whole again (so the whole writes cost no more than the saves between
// them), and this far beyond a small file.
constexpr std::size_t journal_allowance = 256 * 1024;

// The frame's side: where, whether a change waits, when the last save
// started, what the buffers gained since, and the write in progress.
constexpr std::chrono::seconds autosave_interval{1};
std::string autosave_path;
bool unsaved = false;
std::chrono::steady_clock::time_point last_save{};
std::vector<buffer_gain> gains;
std::future<bool> writing;

// The writer's side, used by one write at a time: by the worker while a
// write runs, by the frame only once it has ended (the future hands it
// over). `buffers` is what the file and journal hold.
struct writer_state {
  std::vector<message_buffer> buffers;
  bool whole_due = true;  // the next save writes the file whole
  std::size_t file_bytes = 0;
  std::size_t journal_bytes = 0;
  int records = 0;  // in the journal
};
writer_state writer;

std::string digest(std::string_view bytes) {
  static const bool ready = sodium_init() >= 0;
  (void)ready;
  unsigned char out[16];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                     0);
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : out) {
    text += hex[c >> 4];
    text += hex[c & 15];
  }
  return text;
}

std::string journal_header(std::string_view file) { return std::string(journal_magic) + digest(file) + "\n"; }

// A record: "record <length> <digest>\n", the JSON of the changes, "\n".
std::string encode_record(const change_record& r) {
  nlohmann::json buffers = nlohmann::json::array();
  for (const auto& s : r.buffers) {
    nlohmann::json b = {{"name", s.name}, {"pos", s.pos}};
    if (s.muted) b["muted"] = *s.muted;
    buffers.push_back(std::move(b));
  }
  nlohmann::json added = nlohmann::json::array();
  for (const auto& g : r.gains)
    added.push_back({{"name", g.added.name}, {"replaced", g.replaced}, {"items", g.added.items}});
  const nlohmann::json record = {{"buffers", std::move(buffers)}, {"gains", std::move(added)}};
  // Received texts may hold bytes that are not UTF-8: written as U+FFFD.
  const std::string payload = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return "record " + std::to_string(payload.size()) + " " + digest(payload) + "\n" + payload + "\n";
}

std::optional<change_record> decode_record(std::string_view payload) {
  const nlohmann::json j = nlohmann::json::parse(payload, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object() || j.size() != 2 || !j.contains("buffers") || !j.contains("gains")) return std::nullopt;
  const auto& buffers = j["buffers"];
  const auto& added = j["gains"];
  if (!buffers.is_array() || !added.is_array()) return std::nullopt;
  change_record r;
  for (const auto& b : buffers) {
    if (!b.is_object() || !b.contains("name") || !b["name"].is_string() || !b.contains("pos") ||
        !b["pos"].is_number_integer() || b.size() != (b.contains("muted") ? 3u : 2u))
      return std::nullopt;
    buffer_state s{b["name"].get<std::string>(), std::nullopt,
                   static_cast<int>(std::clamp<long long>(b["pos"].get<long long>(), 0, 1LL << 30))};
    if (b.contains("muted")) {
      if (!b["muted"].is_boolean()) return std::nullopt;
      s.muted = b["muted"].get<bool>();
    }
    r.buffers.push_back(std::move(s));
  }
  for (const auto& g : added) {
    if (!g.is_object() || g.size() != 3 || !g.contains("name") || !g["name"].is_string() ||
        !g.contains("replaced") || !g["replaced"].is_boolean() || !g.contains("items") || !g["items"].is_array())
      return std::nullopt;
    buffer_gain gain{message_buffer{g["name"].get<std::string>(), std::nullopt, {}, 0}, g["replaced"].get<bool>()};
    for (const auto& item : g["items"]) {
      if (!item.is_string()) return std::nullopt;
      if (buffer_append(gain.added, buffer_item_text(item.get<std::string>()))) gain.replaced = true;
    }
    r.gains.push_back(std::move(gain));
  }
  return r;
}

// The buffers after a save's changes: the record's buffers in its order
// (each keeping what it held, a new name starting empty), each given its
// new texts within the bounds, then its flag and position.
void apply_record(std::vector<message_buffer>& list, change_record& r) {
  std::vector<message_buffer> next;
  next.reserve(r.buffers.size());
  std::vector<bool> taken(list.size(), false);
  for (const auto& s : r.buffers) {
    message_buffer b{s.name, std::nullopt, {}, 0};
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (taken[i] || list[i].name != s.name) continue;
      taken[i] = true;
      b = std::move(list[i]);
      break;
    }
    next.push_back(std::move(b));
  }
  for (auto& gain : r.gains) {
    auto it = std::find_if(next.begin(), next.end(), [&](const message_buffer& b) { return b.name == gain.added.name; });
    if (it == next.end()) continue;
    if (gain.replaced) {
      it->items.clear();
      it->bytes = 0;
    }
    for (auto& text : gain.added.items) buffer_append(*it, std::move(text));
  }
  for (std::size_t i = 0; i < next.size(); ++i) {
    next[i].muted = r.buffers[i].muted;
    const int last = static_cast<int>(next[i].items.size()) - 1;
    next[i].pos = last < 0 ? 0 : std::clamp(r.buffers[i].pos, 0, last);
  }
  list = std::move(next);
}

bool report(const std::string& error) {
  std::cerr << "message buffers: not saved: " << error << '\n';
  return false;
}

// The file from the writer's buffers, then an empty journal for it. A kill
// between the two leaves the new file and the old journal, which belongs
// to the old file and is ignored.
bool write_whole(const std::string& path) {
  writer.whole_due = true;
  const std::string file = buffers_encode(writer.buffers);
  const std::string header = journal_header(file);
  std::string error;
  if (!write_file_atomic(path, file, 0600, &error) ||
      !write_file_atomic(buffers_journal_path(path), header, 0600, &error))
    return report(error);
  writer.whole_due = false;
  writer.file_bytes = file.size();
  writer.journal_bytes = header.size();
  writer.records = 0;
  return true;
}

// Appends a record to the journal and flushes it to disk. A record cut
// short by a kill fails its length or digest and ends the journal there.
bool append_record(const std::string& path, const std::string& record) {
  const std::string journal = buffers_journal_path(path);
  const int fd = ::open(journal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return report("cannot open " + journal + ": " + std::strerror(errno));
  if (!write_all(fd, record)) {
    const int err = errno;
    ::close(fd);
    return report("cannot write " + journal + ": " + std::strerror(err));
  }
  const bool flushed = ::fdatasync(fd) == 0;
  const int err = errno;
  if (::close(fd) != 0 || !flushed) return report("cannot flush " + journal + ": " + std::strerror(err));
  writer.journal_bytes += record.size();
  ++writer.records;
  return true;
}

// One save, on the writer's side. A failed save leaves the next one to
// write the file whole, from the buffers with every change so far.
bool save(const std::string& path, change_record r, bool whole) {
  whole = whole || writer.whole_due || writer.journal_bytes > std::max(writer.file_bytes, journal_allowance);
  const std::string record = whole ? std::string() : encode_record(r);
  apply_record(writer.buffers, r);
  if (whole) return write_whole(path);
  if (append_record(path, record)) return true;
  writer.whole_due = true;
  return false;
}

// The frame's changes since the last save, handed over: the buffers'
// names, flags and positions and the texts they gained (never the buffers
// themselves).
change_record take_changes() {
  change_record r;
  r.buffers.reserve(buffer_list().size());
  for (const auto& b : buffer_list()) r.buffers.push_back({b.name, b.muted, b.pos});
  r.gains = std::move(gains);
  gains.clear();
  return r;
}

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
  writing = std::async(std::launch::async, [path = autosave_path, r = take_changes()]() mutable {
    return save(path, std::move(r), false);
  });
}

}  // namespace

void buffer_saving_added(const std::string& name, const std::string& text) {
  if (autosave_path.empty()) return;
  auto it = std::find_if(gains.begin(), gains.end(), [&](const buffer_gain& g) { return g.added.name == name; });
  if (it == gains.end()) it = gains.insert(gains.end(), buffer_gain{message_buffer{name, std::nullopt, {}, 0}});
  if (buffer_append(it->added, text)) it->replaced = true;
}

void buffer_saving_changed() {
  unsaved = true;
  buffers_save_due();
}

std::string buffers_journal_path(const std::string& path) { return path + ".journal"; }

std::optional<std::vector<message_buffer>> buffers_load(const std::string& path) {
  std::string file;
  if (read_file(path, file, nullptr, read_limit::buffers) != file_read::ok) return std::nullopt;
  auto list = buffers_decode(file);
  if (!list) return std::nullopt;
  std::string journal;
  const file_read journal_read = read_file(buffers_journal_path(path), journal, nullptr, read_limit::buffers);
  if (journal_read == file_read::unreadable || journal_read == file_read::too_large) return std::nullopt;
  const std::string header = journal_header(file);
  if (!journal.starts_with(header)) return list;
  constexpr std::string_view tag = "record ";
  std::size_t at = header.size();
  while (at < journal.size()) {
    const std::size_t line_end = journal.find('\n', at);
    if (line_end == std::string::npos || journal.compare(at, tag.size(), tag) != 0) break;
    const char* first = journal.data() + at + tag.size();
    const char* last = journal.data() + line_end;
    std::size_t length = 0;
    const auto [rest, error] = std::from_chars(first, last, length);
    if (error != std::errc() || rest == last || *rest != ' ') break;
    const std::string_view sum(rest + 1, static_cast<std::size_t>(last - rest - 1));
    const std::size_t start = line_end + 1;
    if (length > journal.size() - start || journal.size() - start - length < 1 || journal[start + length] != '\n')
      break;
    const std::string_view payload(journal.data() + start, length);
    if (digest(payload) != sum) break;
    auto record = decode_record(payload);
    if (!record) break;
    apply_record(*list, *record);
    at = start + length + 1;
  }
  return list;
}

void buffers_autosave(const std::string& path) {
  settle_write(true);
  autosave_path = path;
  unsaved = false;
  last_save = {};
  gains.clear();
  writer = writer_state{};
  if (!path.empty()) writer.buffers = buffer_list();
}

void buffers_save_due() {
  settle_write(false);
  if (!unsaved || autosave_path.empty() || writing.valid()) return;
  if (std::chrono::steady_clock::now() - last_save < autosave_interval) return;
  start_write();
}

void buffers_save_now() {
  settle_write(true);
  if (autosave_path.empty() || (!unsaved && writer.records == 0)) return;
  last_save = std::chrono::steady_clock::now();
  unsaved = !save(autosave_path, take_changes(), true);
}

void buffers_saved() { settle_write(true); }
