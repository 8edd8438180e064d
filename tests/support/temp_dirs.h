#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class temp_dir {
 public:
  explicit temp_dir(const std::string& prefix = "kalvora-test");
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A temporary application-data folder: XDG_CONFIG_HOME points at it while
// the object lives (the previous value comes back afterwards).
class settings_dir : public temp_dir {
 public:
  settings_dir();
  ~settings_dir();

 private:
  std::string old_;
  bool had_old_ = false;
};

// A temporary program folder that is the working directory while the
// object lives.
class program_dir : public temp_dir {
 public:
  program_dir();
  ~program_dir();

 private:
  std::filesystem::path old_cwd_;
};

// Makes `path` unreadable (mode 000) while the object lives, also for a
// test run by root: the calling thread gives up its right to override file
// permissions for that time. The mode and the right come back afterwards.
class unreadable {
 public:
  explicit unreadable(const std::filesystem::path& path);
  ~unreadable();
  unreadable(const unreadable&) = delete;
  unreadable& operator=(const unreadable&) = delete;

 private:
  std::filesystem::path path_;
  std::filesystem::perms old_;
  bool dropped_ = false;
};

// Takes from the calling thread its right to override file permissions
// while the object lives, so that a test run by root meets a folder's or a
// file's mode as a player does (others have no such right to take).
class no_file_override {
 public:
  no_file_override();
  ~no_file_override();
  no_file_override(const no_file_override&) = delete;
  no_file_override& operator=(const no_file_override&) = delete;

 private:
  bool dropped_ = false;
};

// A limit on the size of the files the process writes while the object
// lives: a write that reaches it stops part way, as on a full disk (a short
// count, then EFBIG), rather than ending the process. The limit and the
// signal's handling come back afterwards, however the test ends.
class file_size_limit {
 public:
  explicit file_size_limit(rlim_t bytes);
  ~file_size_limit();
  file_size_limit(const file_size_limit&) = delete;
  file_size_limit& operator=(const file_size_limit&) = delete;
  // Whether the limit could be set (false: files are written as before).
  bool set() const { return set_; }

 private:
  struct sigaction old_action_ {};
  rlimit old_limit_{};
  bool set_ = false;
};

// Writes `text` to `path`, making its folders.
void write_file(const std::filesystem::path& path, const std::string& text);
// Writes an executable shell script with `body` after its "#!/bin/sh"
// line (a stand-in for an outside program).
void write_script(const std::filesystem::path& path, const std::string& body);
// The whole file, or "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// Its lines, without their line ends; none when it cannot be read.
std::vector<std::string> read_lines(const std::filesystem::path& path);

}  // namespace testsupport
