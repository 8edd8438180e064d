#pragma once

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

// The file's content. mode "rb" gives the bytes as they are; "r" gives them
// as text (no line-end translation on this platform). With encoding "utf-8"
// a content that is not valid UTF-8 gives "" (an enciphered language file
// reads as "", so it is never enciphered twice). A missing or unreadable
// file gives "", which equals no hash, digest or other non-empty value.
std::string file_get_contents(const std::string& path, const std::string& mode = "r",
                              const std::string& encoding = "");

// What reading a whole file found. A file that exists but cannot be read
// (permissions, an I/O error, a folder in its place) is not a missing one:
// code that would replace a missing file must leave such a file alone.
enum class file_read { ok, missing, unreadable };
// Reads the whole file into `data` (bytes as they are). On `unreadable`,
// `error` (when given) says why; `data` is empty unless the result is ok.
file_read read_file(const std::string& path, std::string& data, std::string* error = nullptr);

// Replaces the file's content with `data`, atomically: a crash leaves the
// old content or the new one, never a mix or an empty file. True on success;
// on failure one line goes to stderr and the old file is untouched.
bool file_put_contents(const std::string& path, const std::string& data);

// Puts the file `waiting` (a downloaded replacement) in place of `target`
// by one rename, which replaces `target` atomically: there is always one
// whole file under that name. True when nothing waits or it was put in
// place; otherwise false and `error` says why (both files stay as they are).
bool move_waiting_file(const std::string& waiting, const std::string& target, std::string& error);
