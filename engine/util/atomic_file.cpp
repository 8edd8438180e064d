#include "engine/util/atomic_file.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporaries are ".tmp-" and mkostemp's six letters or digits.
constexpr std::string_view temp_prefix = ".tmp-";
constexpr std::size_t temp_letters = 6;

bool is_temporary_name(std::string_view name) {
  if (name.size() != temp_prefix.size() + temp_letters || !name.starts_with(temp_prefix)) return false;
  for (const char c : name.substr(temp_prefix.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

bool fail(std::string* error, std::string_view what, int err) {
  if (!error) return false;
  // Built by appending: GCC 12 gives a false -Wrestrict for chained +.
  error->assign(what);
  error->append(": ");
  error->append(std::strerror(err));
  return false;
}

// Makes a rename in `folder` durable; a failure here loses nothing that the
// rename has not already made visible, so it is not reported.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool write_all(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    p += static_cast<std::size_t>(n);
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool write_file_atomic(const std::string& path, const std::string& data, mode_t mode,
                       std::string* error) {
  const std::filesystem::path target(path);
  std::string folder = target.parent_path().string();
  if (folder.empty()) folder = ".";

  // A short name of its own, not the target's with a suffix: a target name
  // near the file system's limit must still be writable.
  std::string temp = (std::filesystem::path(folder) / temp_prefix).string() + std::string(temp_letters, 'X');
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(error, "cannot create a temporary file in " + folder, errno);

  auto abandon = [&](std::string_view what) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(error, what, err);
  };

  if (::fchmod(fd, mode) != 0) return abandon("cannot set permissions");
  if (!write_all(fd, data)) return abandon("cannot write " + temp);
  if (::fsync(fd) != 0) return abandon("cannot flush " + temp);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(error, "cannot close " + temp, err);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(error, "cannot replace " + path, err);
  }
  sync_folder(folder);
  return true;
}

void remove_stale_temporary_files(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::error_code entry_ec;
    if (!is_temporary_name(entry.path().filename().string()) ||
        entry.symlink_status(entry_ec).type() != std::filesystem::file_type::regular)
      continue;
    std::filesystem::remove(entry.path(), entry_ec);
  }
}
