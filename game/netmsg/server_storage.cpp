#include "game/netmsg/server_storage.h"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include "engine/util/background_writes.h"
#include "engine/util/file_directories.h"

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
  // With a list: the names it holds, so that each goes in once.
  std::set<std::string> listed;
  // The names on their way to the list, with what becomes of that.
  std::map<std::string, file_addition> listing;
};

// The disk space a plain file of the folder takes; none for anything else
// (a link, a folder, nothing).
std::optional<std::uintmax_t> plain_file_footprint(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return std::nullopt;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  return footprint(size);
}

void count_file(folder_tally& t, const std::string& name, std::uintmax_t size) {
  t.files[name] = size;
  t.total += size;
}

// Every file of the folder that `counts` accepts.
void count_folder(folder_tally& t, const std::string& folder, const std::function<bool(const std::string&)>& counts) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!counts(name)) continue;
    if (const auto size = plain_file_footprint(entry.path())) count_file(t, name, *size);
  }
}

// The files the list names, each once, as far as they are still there and
// `counts` still accepts their names. The list holds one name a line; a
// last line without its line end is what a crash cut short. A list that
// names more than that (files gone since, repeated names) is written anew
// with what counts.
void count_listed(folder_tally& t, const std::string& folder, const std::string& list,
                  const std::function<bool(const std::string&)>& counts, const std::string& what) {
  const std::string path = folder + "/" + list;
  std::string text, error;
  const file_read found = read_file(path, text, &error);
  if (found == file_read::missing) return;
  if (found != file_read::ok) {
    std::cerr << what << ": cannot read the list of the server's files: " << error << "\n";
    return;
  }
  bool stale = false;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string name = text.substr(start, end - start);
    const auto size = counts(name) && !t.listed.contains(name) ? plain_file_footprint(fs::path(folder) / name) : std::nullopt;
    if (!size) {
      stale = true;
      continue;
    }
    t.listed.insert(name);
    count_file(t, name, *size);
  }
  if (!stale && start == text.size()) return;
  std::string kept;
  for (const std::string& name : t.listed) kept += name + "\n";
  write_file_later(path, std::move(kept), 0644, what);
}

std::map<std::string, folder_tally>& tallies() {
  static std::map<std::string, folder_tally> t;
  return t;
}

folder_tally& tally_of(const std::string& folder, const std::function<bool(const std::string&)>& counts,
                       const std::string& list, const std::string& what) {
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
  if (list.empty())
    count_folder(t, folder, counts);
  else
    count_listed(t, folder, list, counts, what);
  return t;
}

// Names now on the list need no more waiting for. A name the list could
// not take left its file unwritten: it counts for nothing, and is tried
// again when the server writes that file again.
void settle_listing(folder_tally& t) {
  for (auto l = t.listing.begin(); l != t.listing.end();) {
    const addition_state state = l->second->state;
    if (state == addition_state::waiting) {
      ++l;
      continue;
    }
    if (state == addition_state::failed) {
      if (const auto f = t.files.find(l->first); f != t.files.end()) {
        t.total -= f->second;
        t.files.erase(f);
      }
      t.listed.erase(l->first);
    }
    l = t.listing.erase(l);
  }
}

}  // namespace

bool store_server_file(const std::string& folder, const std::string& name, std::string data, std::uintmax_t bound,
                       const std::function<bool(const std::string&)>& counts, const std::string& what,
                       const std::string& list) {
  folder_tally& t = tally_of(folder, counts, list, what);
  settle_listing(t);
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
  // Written only once its name is on the list: a crash between the two
  // leaves a name that counts for nothing, a list that takes no name
  // leaves the file unwritten, never a file of the server's that is not
  // counted at the next start.
  file_addition listed;
  if (!list.empty()) {
    if (t.listed.insert(name).second) t.listing[name] = append_file_later(folder + "/" + list, name + "\n", 0644, what);
    if (const auto l = t.listing.find(name); l != t.listing.end()) listed = l->second;
  }
  write_file_later(folder + "/" + name, std::move(data), 0644, what, std::move(listed));
  return true;
}
