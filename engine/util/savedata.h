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
  // store empty (first start). A file that does not hold a JSON object is
  // reported on stderr, moved aside to "<path>.corrupt" and the store is left
  // empty, so the next save writes a good file. False only in that case.
  bool load();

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
  // was and the result is false.
  bool save() const;

 private:
  std::string path_;
  nlohmann::json data_ = nlohmann::json::object();
};
