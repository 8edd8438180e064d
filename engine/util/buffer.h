#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Named lists of received texts that the player browses (chat, notices ...).
struct message_buffer {
  std::string name;
  std::optional<bool> muted;  // no value: a saved record without the flag
  std::vector<std::string> items;
  int pos = 0;  // index of the current item in items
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

// The most items a buffer keeps; past it the oldest item is dropped, so a
// long session never grows the buffers without bound.
inline constexpr std::size_t max_buffer_items = 5000;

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
// the nearest item.
std::string buffers_encode(const std::vector<message_buffer>& buffers);
std::optional<std::vector<message_buffer>> buffers_decode(const std::string& bytes);

// Writes the buffers to `path` atomically (as savedata does). False, with one
// line on stderr, when it cannot be written; the old file then stays.
bool buffers_save(const std::string& path, const std::vector<message_buffer>& buffers);

// Saving the buffers as they change: with a path set, every change (items,
// positions, new buffers) is written to it atomically, at most once a
// second, by a worker thread from a copy taken at the change; a change
// within the second waits for buffers_save_due() (called from the frame) or
// buffers_save_now() (at exit). An empty path stops it.
void buffers_autosave(const std::string& path);
// Starts writing a waiting change when its second has passed.
void buffers_save_due();
// Writes a waiting change at once, after the write in progress ends.
void buffers_save_now();
// Waits until the write in progress, if any, is on disk.
void buffers_saved();
