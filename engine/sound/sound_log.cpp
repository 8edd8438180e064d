#include "engine/sound/sound_log.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "engine/util/config.h"

namespace {

struct sound_log_file {
  std::mutex lock;  // voice streams start on their own threads
  std::FILE* file = nullptr;
};

// Opened once, at the first sound, and kept for the rest of the run.
sound_log_file& log_file() {
  static sound_log_file* log = [] {
    auto* l = new sound_log_file;
    const std::string path = config_value("KALVORA_SOUND_LOG");
    if (!path.empty()) l->file = std::fopen(path.c_str(), "a");
    return l;
  }();
  return *log;
}

}  // namespace

void log_sound(std::string_view event, std::string_view name) {
  sound_log_file& log = log_file();
  if (!log.file) return;
  std::lock_guard hold(log.lock);
  std::fprintf(log.file, "%.*s %.*s\n", static_cast<int>(event.size()), event.data(), static_cast<int>(name.size()),
               name.data());
  std::fflush(log.file);
}
