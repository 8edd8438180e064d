#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Named lists of received texts that the player browses (chat, notices ...).
struct message_buffer {
  std::string name;
  std::optional<bool> muted;  // no value: a saved record without the flag
  // A full buffer drops its oldest item for each new one: at its front,
  // so that costs one item however many the buffer holds.
  std::deque<std::string> items;
  int pos = 0;  // index of the current item in items
  // The bytes of text in items, kept by the module as it adds and drops
  // items; 0 for a list filled elsewhere, which is counted at its first
  // addition.
  std::size_t bytes = 0;
};

// The list the module works on and the index of the current buffer. They
// belong to the caller (the game's shared state); buffer_attach tells the
// module where they are. Until then the module uses lists of its own.
void buffer_attach(std::vector<message_buffer>& buffers, int& bufferpos);
std::vector<message_buffer>& buffer_list();
int& buffer_current();

// What the module says and plays goes through these hooks, which the game
// fills (speech, the two navigation sounds, the clipboard, translation, the
// quote action). An empty hook does nothing.
struct buffer_outputs {
  std::function<void(const std::string&)> speak;
  std::function<void()> play_move;  // the current item or buffer changed
  std::function<void()> play_edge;  // a move stopped at the end of a list
  std::function<void(const std::string&)> copy;
  std::function<void(const std::string&)> translate;  // speaks the translation itself
  std::function<void(const std::string&)> quote;
};
buffer_outputs& buffer_hooks();

// Adds an empty, unmuted buffer of that name at the end; nothing when a
// buffer of that name exists.
void create_buffer(const std::string& name);

// What a buffer keeps, so that neither a long session nor a server sending
// huge texts grows the buffers (and their file) without bound: at most this
// many items and this many bytes of text, the oldest items dropped first,
// and of each received text at most its first max_buffer_item_bytes (cut
// between characters; the text is still spoken whole).
inline constexpr std::size_t max_buffer_items = 5000;
inline constexpr std::size_t max_buffer_bytes = 1024 * 1024;
inline constexpr std::size_t max_buffer_item_bytes = 16 * 1024;

// The text as a buffer keeps it: cut to max_buffer_item_bytes, never inside
// a UTF-8 sequence.
std::string buffer_item_text(std::string_view text);
// Appends an item (already cut) to the buffer, first dropping its oldest
// items as far as the bounds need; the current item stays on its text (on
// the oldest kept one when its own was dropped). True when any was dropped.
bool buffer_append(message_buffer& b, std::string text);
// Brings a buffer read from elsewhere within the bounds in the same way:
// each item cut, then the oldest dropped, the current item kept on its text.
void bound_buffer(message_buffer& b);

// Appends the text to the named buffer and to the buffer "all" (which
// collects every item), and speaks it unless the named buffer is muted.
// An unknown name files the text in "all" only. The current item of a
// buffer does not move (it stays on the same text while older items are
// dropped; on the oldest kept one when its own text was dropped).
void add_buffer_item(const std::string& name, const std::string& text);

// Moving between buffers: each speaks the buffer's name and its current
// item. At the end of the list the current buffer stays and the edge cue
// plays.
void firstbuffer();
void lastbuffer();
void bufferleft();
void bufferright();

// Moving inside the current buffer: each speaks the item it lands on ("empty"
// for a buffer without items). At an end the item stays and the edge cue
// plays.
void prevbufferitem();
void nextbufferitem();
void topbufferitem();
void bottombufferitem();

// Hand the current item to the copy, translate (which speaks the result
// when it has one) and quote hooks; nothing happens without a current item.
void copy_buffer_item();
void translate_buffer_item();
void quote();

// The saved-buffers record format: a JSON array with one object per buffer
// holding exactly "name" (text), "items" (texts), "pos" (whole number) and
// optionally "muted" (true/false). Decoding accepts nothing else: any other
// member, type or trailing data rejects the whole file (no value). Nothing in
// the file can name code or a type. A position outside the items is moved to
// the nearest item; each buffer comes back within the bounds (bound_buffer).
std::string buffers_encode(const std::vector<message_buffer>& buffers);
std::optional<std::vector<message_buffer>> buffers_decode(const std::string& bytes);

// Writes the buffers to `path` atomically (as savedata does). False, with one
// line on stderr, when it cannot be written; the old file then stays.
bool buffers_save(const std::string& path, const std::vector<message_buffer>& buffers);

// Saving the buffers as they change, at a cost that follows the change, not
// the size of the buffers. The file at `path` (the record format above)
// holds the buffers as of its last full write; beside it, the journal
// (buffers_journal_path) holds the changes since, one checked record per
// save: the texts each buffer gained and every buffer's name, position and
// mute flag. A journal that belongs to another version of the file, and a
// record cut short (a kill during a save), are ignored from there on. The
// file is written whole (atomically) at the first save of a session, when
// the journal has grown as large as the file, and at exit, so after a clean
// exit the file alone holds everything.
std::string buffers_journal_path(const std::string& path);
// The buffers of the file at `path` with its journal's changes applied; no
// value when the file does not decode whole (its journal is then unused),
// or when a journal is there that cannot be read (not a regular file, or
// larger than read_limit::buffers): a save would write over it unread.
std::optional<std::vector<message_buffer>> buffers_load(const std::string& path);

// With a path set, every change (items, positions, new buffers, and mute
// flags at the next of these) is saved, at most once a second, by a worker
// thread, from what the change itself added; a change within the second
// waits for buffers_save_due() (called from the frame) or buffers_save_now()
// (at exit). The session's first save writes the file whole from the
// buffers as they were here. An empty path stops it.
void buffers_autosave(const std::string& path);
// Starts writing a waiting change when its second has passed.
void buffers_save_due();
// Writes a waiting change at once, after the write in progress ends, and
// leaves the file whole with an empty journal.
void buffers_save_now();
// Waits until the write in progress, if any, is on disk.
void buffers_saved();
