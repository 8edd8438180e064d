#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The settings store: keys with values of any kind (numbers, texts, true or
// false, mappings, lists, no value), kept in memory and written to one JSON
// file. Nothing is ever converted on the way in or out.
class savedata {
 public:
  explicit savedata(std::string path);

  const std::string& path() const { return path_; }

  // Replaces the content with what the file holds. A missing file leaves the
  // store empty (first start). A file that does not hold a JSON object, or
  // is larger than any settings file (read_limit::settings), is reported on stderr, moved aside to "<path>.corrupt" (or ".corrupt.2",
  // ".corrupt.3" ... so an earlier copy is never replaced) and the store is
  // left empty, so the next save writes a good file. A file that exists but
  // cannot be read is left where it is and the store is left empty and
  // locked: save() writes nothing over it until a later load() succeeds
  // (unreadable() tells, with the reason). False in those two cases.
  bool load();

  // The reason the last load() could not read the file; "" when it could
  // (or there was none).
  const std::string& unreadable() const { return unreadable_; }
  // Where the last load() put a damaged file aside; "" when it found none
  // (or could not move it).
  const std::string& damaged_kept_as() const { return damaged_kept_as_; }

  bool exists(const std::string& key) const;

  // The value as it was added: a number stays a number, a text a text, a
  // mapping a mapping, no value (null) stays null. An absent key gives null.
  nlohmann::json read(const std::string& key) const;

  // The value as a whole number: numbers are truncated toward zero (and held
  // inside the int range), true/false give 1/0, a text that holds a decimal
  // number gives that number; anything else (absent key, other text, null,
  // mapping) gives 0.
  int readn(const std::string& key) const;
  // The value as a floating-point number, by the same rules; otherwise 0.0.
  double readf(const std::string& key) const;

  // Sets the value under the key, replacing an earlier one; kept in memory
  // until save().
  void add(const std::string& key, nlohmann::json value);

  // Writes every key to the file atomically (temporary file in the same
  // folder, fsync, rename, fsync of the folder); makes the folder when it is
  // missing. On failure one line goes to stderr, the old file stays as it
  // was and the result is false. Nothing is written while the store is
  // locked (see load()). When the file is still the one this store last
  // read or wrote and already holds the same text, nothing is written
  // either (the result is true): a durable write costs the disk a flush.
  bool save();

 private:
  // Moves the file aside (as path.corrupt, or .corrupt.N beside an earlier
  // one) so that a save can write a good one; `what` says why, on stderr.
  bool keep_aside(const std::string& what);
  // What identifies the file as this store last read or wrote it.
  struct file_stamp {
    unsigned long long device = 0, inode = 0, size = 0;
    long long modified_s = 0, modified_ns = 0;
    bool operator==(const file_stamp&) const = default;
  };
  // The file's stamp now; false when it cannot be looked at.
  static bool stamp_of(const std::string& path, file_stamp& stamp);

  std::string path_;
  std::string unreadable_;
  std::string damaged_kept_as_;
  nlohmann::json data_ = nlohmann::json::object();
  // The file's text and stamp as last read or written; empty text when
  // unknown (a file this store has not read, or a save that failed).
  std::string on_disk_;
  file_stamp on_disk_stamp_;
};
