/*
 * Wraps file and folder operations so that failures come back as results. Whole-file reads go
 * through read_file, which enforces the size limit and tells a missing file from an unreadable
 * one; file_get_contents reduces each failure to an empty text. Writes are handed to
 * write_file_atomic, and a waiting replacement is moved in by rename.
 */
#include "engine/util/file_directories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "engine/util/atomic_file.h"
#include "engine/util/utf8.h"

namespace fs = std::filesystem;

bool directory_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool directory_create(const std::string& path) {
  std::error_code ec;
  fs::create_directory(path, ec);
  // The folder's presence decides, not the call's result, so a folder that already existed counts
  // as success.
  return fs::is_directory(path, ec);
}

// Making an entry in a folder needs both write and search permission, hence W_OK with X_OK;
// AT_EACCESS checks the effective user, not the real one.
bool directory_writable(const std::string& path) {
  // The process's own rights as they are now, a read-only mount included.
  return directory_exists(path) && ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool file_delete(const std::string& path) {
  std::error_code ec;
  // fs::remove would also delete an empty folder, so folders are refused first. symlink_status
  // does not follow links: a link to a folder is removed itself, and its target stays.
  if (fs::is_directory(fs::symlink_status(path, ec))) return false;
  fs::remove(path, ec);
  return !fs::exists(fs::symlink_status(path, ec));
}

file_read read_file(const std::string& path, std::string& data, std::string* error, std::size_t limit) {
  data.clear();
  auto fail = [&](const std::string& why) {
    data.clear();
    if (error) *error = path + ": " + why;
    return file_read::unreadable;
  };
  // Non-blocking, so a pipe in place of a file cannot hang the reader.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A missing parent folder or a link to nothing gives ENOENT too, so both count as missing.
    if (errno == ENOENT) return file_read::missing;
    return fail(std::generic_category().message(errno));
  }
  struct stat info {};
  // The check is made on the open descriptor, so the file examined is the one read even if the
  // path is replaced meanwhile.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file");
  }
  const auto too_large = [&] {
    ::close(fd);
    data.clear();
    data.shrink_to_fit();
    if (error) *error = path + ": is larger than " + std::to_string(limit) + " bytes";
    return file_read::too_large;
  };
  // The reported size can refuse a file before any read; exactly `limit` bytes is still accepted.
  if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) > limit) return too_large();
  if (info.st_size > 0) data.reserve(static_cast<size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    // A file that grows while it is read is held to the same limit.
    if (data.size() > limit) return too_large();
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      // Kept before close, which may overwrite errno.
      const int why = errno;
      ::close(fd);
      return fail(std::generic_category().message(why));
    }
    data.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  return file_read::ok;
}

std::string file_get_contents(const std::string& path, const std::string& /*mode*/,
                              const std::string& encoding, std::size_t limit) {
  // "r" and "rb" read the same bytes here: text mode translates nothing.
  std::string data;
  if (read_file(path, data, nullptr, limit) != file_read::ok) return "";
  // Only these three spellings ask for the check; with another encoding name the bytes are
  // returned unchecked.
  if ((encoding == "utf-8" || encoding == "utf8" || encoding == "UTF-8") && !is_utf8(data))
    return "";
  return data;
}

bool file_put_contents(const std::string& path, const std::string& data) {
  std::string error;
  if (write_file_atomic(path, data, 0644, &error)) return true;
  std::cerr << "file_put_contents: " << error << '\n';
  return false;
}

bool move_waiting_file(const std::string& waiting, const std::string& target, std::string& error) {
  std::error_code ec;
  // With no regular file waiting this is a success, and `error` keeps whatever it held.
  if (!fs::is_regular_file(waiting, ec)) return true;
  // A rename cannot cross file systems, so both paths must lie on the same one.
  fs::rename(waiting, target, ec);
  if (ec) {
    error = "cannot put " + waiting + " in place of " + target + ": " + ec.message();
    return false;
  }
  return true;
}
