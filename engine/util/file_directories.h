#pragma once

#include <cstddef>
#include <string>

// Files and folders. None of these throws; each answers with a truth value
// or a text as documented.

bool directory_exists(const std::string& path);
// Creates that one folder (its parent must exist). True when the folder
// exists afterwards.
bool directory_create(const std::string& path);
// True when this process may make files in the folder (false when it is
// missing); a full disk is not told here, only by the write that meets it.
bool directory_writable(const std::string& path);
// True for an existing regular file (or a link to one).
bool file_exists(const std::string& path);
// Removes the file. True when no file is there afterwards, so an absent
// file is no failure.
bool file_delete(const std::string& path);

// How large a file of each kind the program reads may be: far above any
// real one, low enough that a runaway or hostile file (a sparse file of
// gigabytes, a device behind a link) is refused before it fills memory.
namespace read_limit {
inline constexpr std::size_t small = 1u << 20;         // keys, ids, hashes, the audio configuration
inline constexpr std::size_t text = 16u << 20;         // rules, privacy policy, readme
inline constexpr std::size_t settings = 16u << 20;     // the settings file
inline constexpr std::size_t buffers = 64u << 20;      // saved message buffers and their journal
inline constexpr std::size_t language = 32u << 20;     // one language file
inline constexpr std::size_t any = 64u << 20;          // anything else
}  // namespace read_limit

// The file's content. mode "rb" gives the bytes as they are; "r" gives them
// as text (no line-end translation on this platform). With encoding "utf-8"
// a content that is not valid UTF-8 gives "" (an enciphered language file
// reads as "", so it is never enciphered twice). A missing or unreadable
// file gives "", which equals no hash, digest or other non-empty value, and
// so does one larger than `limit`.
std::string file_get_contents(const std::string& path, const std::string& mode = "r",
                              const std::string& encoding = "", std::size_t limit = read_limit::any);

// What reading a whole file found. A file that exists but cannot be read
// (permissions, an I/O error, a folder in its place) is not a missing one:
// code that would replace a missing file must leave such a file alone. A
// file larger than the reader's limit is `too_large`: it is not read at all.
enum class file_read { ok, missing, unreadable, too_large };
// Reads the whole file into `data` (bytes as they are). Only a regular file
// is read (a pipe, a device or a folder in its place is `unreadable`), and
// the open never waits. On `unreadable` and `too_large`, `error` (when
// given) says why; `data` is empty unless the result is ok.
file_read read_file(const std::string& path, std::string& data, std::string* error = nullptr,
                    std::size_t limit = read_limit::any);

// Replaces the file's content with `data`, atomically: a crash leaves the
// old content or the new one, never a mix or an empty file. True on success;
// on failure one line goes to stderr and the old file is untouched.
bool file_put_contents(const std::string& path, const std::string& data);

// Puts the file `waiting` (a downloaded replacement) in place of `target`
// by one rename, which replaces `target` atomically: there is always one
// whole file under that name. True when nothing waits or it was put in
// place; otherwise false and `error` says why (both files stay as they are).
bool move_waiting_file(const std::string& waiting, const std::string& target, std::string& error);
