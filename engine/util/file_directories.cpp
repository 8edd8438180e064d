#include "engine/util/file_directories.h"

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
  return fs::is_directory(path, ec);
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool file_delete(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(path, ec))) return false;
  fs::remove(path, ec);
  return !fs::exists(fs::symlink_status(path, ec));
}

std::string file_get_contents(const std::string& path, const std::string& /*mode*/,
                              const std::string& encoding) {
  // "r" and "rb" read the same bytes here: text mode translates nothing.
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return "";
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
  if (!fs::is_regular_file(waiting, ec)) return true;
  fs::rename(waiting, target, ec);
  if (ec) {
    error = "cannot put " + waiting + " in place of " + target + ": " + ec.message();
    return false;
  }
  return true;
}
