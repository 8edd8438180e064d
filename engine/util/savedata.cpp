#include "engine/util/savedata.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <utility>

#include "engine/util/atomic_file.h"
#include "engine/util/file_directories.h"
#include "engine/util/variable_management.h"

namespace fs = std::filesystem;

namespace {

// A stored value as a number, when it is one (see readn/readf in the header).
std::optional<double> as_number(const nlohmann::json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (v.is_string()) {
    try {
      return string_to_number(v.get<std::string>());
    } catch (const std::invalid_argument&) {
    }
  }
  return std::nullopt;
}

}  // namespace

savedata::savedata(std::string path) : path_(std::move(path)) {}

bool savedata::stamp_of(const std::string& path, file_stamp& stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  stamp = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
           static_cast<unsigned long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
           static_cast<long long>(st.st_mtim.tv_nsec)};
  return true;
}

bool savedata::load() {
  data_ = nlohmann::json::object();
  unreadable_.clear();
  damaged_kept_as_.clear();
  on_disk_.clear();
  // Taken before the reading: a file replaced in between then differs from
  // its stamp, and the next save writes.
  file_stamp stamp;
  const bool stamped = stamp_of(path_, stamp);
  std::string text;
  std::string error;
  switch (read_file(path_, text, &error, read_limit::settings)) {
    case file_read::too_large:
      // No settings file is ever that large: it is kept aside as a damaged
      // one is, and the next save writes a good one in its place.
      return keep_aside(path_ + " is far too large for a settings file");
    case file_read::missing:
      return true;
    case file_read::unreadable:
      // Maybe a permission or a disk that comes back: the account in it is
      // not lost by taking it for damaged and writing defaults over it.
      unreadable_ = error;
      std::cerr << "settings: cannot read " << error << "; it was left as it is and nothing will be saved over it\n";
      return false;
    case file_read::ok:
      break;
  }
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_discarded() && parsed.is_object()) {
    data_ = std::move(parsed);
    if (stamped) {
      on_disk_ = std::move(text);
      on_disk_stamp_ = stamp;
    }
    return true;
  }
  return keep_aside(path_ + " is damaged");
}

bool savedata::keep_aside(const std::string& what) {
  // Keep the damaged file for the player (or support) to look at, and start
  // empty so the next save writes a good one. An earlier damaged copy stays.
  std::error_code ec;
  std::string aside = path_ + ".corrupt";
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)) && n < 1000; ++n) aside = path_ + ".corrupt." + std::to_string(n);
  ec.clear();
  if (fs::exists(fs::symlink_status(aside, ec)))
    ec = std::make_error_code(std::errc::file_exists);
  else
    fs::rename(path_, aside, ec);
  if (!ec) damaged_kept_as_ = aside;
  std::cerr << "settings: " << what << " and was ignored"
            << (ec ? " (it could not be moved aside)" : "; it was kept as " + aside) << '\n';
  return false;
}

bool savedata::exists(const std::string& key) const { return data_.contains(key); }

nlohmann::json savedata::read(const std::string& key) const {
  const auto it = data_.find(key);
  return it == data_.end() ? nlohmann::json() : *it;
}

int savedata::readn(const std::string& key) const {
  const auto n = as_number(read(key));
  if (!n || std::isnan(*n)) return 0;
  const double t = std::trunc(*n);
  if (t <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (t >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(t);
}

double savedata::readf(const std::string& key) const { return as_number(read(key)).value_or(0.0); }

void savedata::add(const std::string& key, nlohmann::json value) { data_[key] = std::move(value); }

bool savedata::save() {
  if (!unreadable_.empty()) {
    std::cerr << "settings: not saved: the settings file could not be read (" << unreadable_ << ")\n";
    return false;
  }
  std::error_code ec;
  const fs::path folder = fs::path(path_).parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);

  // Texts from outside (player names, server texts) may hold bytes that are
  // not UTF-8; they are written with U+FFFD instead of failing the save.
  std::string text = data_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  file_stamp now;
  if (!on_disk_.empty() && text == on_disk_ && stamp_of(path_, now) && now == on_disk_stamp_) return true;
  on_disk_.clear();
  std::string error;
  if (write_file_atomic(path_, text, 0600, &error)) {
    if (stamp_of(path_, on_disk_stamp_)) on_disk_ = std::move(text);
    return true;
  }
  std::cerr << "settings: not saved: " << error << '\n';
  return false;
}
