#include "game/netmsg/server_storage.h"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <system_error>

#include "engine/util/background_writes.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t block = 4096;

std::uintmax_t footprint(std::uintmax_t size) { return size < block ? block : (size + block - 1) / block * block; }

// What is counted of one folder: read from the disk once per folder and then
// kept up to date by the writes asked for, so that writes still waiting
// count too.
struct folder_tally {
  dev_t device = 0;
  ino_t inode = 0;
  std::map<std::string, std::uintmax_t> files;
  std::uintmax_t total = 0;
};

std::map<std::string, folder_tally>& tallies() {
  static std::map<std::string, folder_tally> t;
  return t;
}

folder_tally& tally_of(const std::string& folder, const std::function<bool(const std::string&)>& counts) {
  struct stat now {};
  const bool found = ::stat(folder.c_str(), &now) == 0;
  // Kept by where the folder is: the working folder may change.
  std::error_code ec;
  folder_tally& t = tallies()[fs::absolute(folder, ec).lexically_normal().string()];
  // Another folder in its place is counted afresh.
  if (found && t.device == now.st_dev && t.inode == now.st_ino) return t;
  t = {};
  if (!found) return t;
  t.device = now.st_dev;
  t.inode = now.st_ino;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec) || !counts(name)) continue;
    const std::uintmax_t size = entry.file_size(ec);
    if (ec) continue;
    t.files[name] = footprint(size);
    t.total += footprint(size);
  }
  return t;
}

}  // namespace

bool store_server_file(const std::string& folder, const std::string& name, std::string data, std::uintmax_t bound,
                       const std::function<bool(const std::string&)>& counts, const std::string& what) {
  folder_tally& t = tally_of(folder, counts);
  const auto old = t.files.find(name);
  const std::uintmax_t before = t.total - (old == t.files.end() ? 0 : old->second);
  const std::uintmax_t size = footprint(data.size());
  if (before + size > bound) {
    std::cerr << what << ": refused " << name << ": the server's files in " << folder << " would take more than "
              << (bound >> 20) << " MB\n";
    return false;
  }
  t.total = before + size;
  t.files[name] = size;
  write_file_later(folder + "/" + name, std::move(data), 0644, what);
  return true;
}
