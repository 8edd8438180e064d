#include "engine/sound/source_start.h"

#include <mutex>

#include "engine/sound/oal.h"

namespace {
// Constant-initialised, so a sound started or closed while the process
// starts or ends still finds it.
std::mutex one_at_a_time;
}  // namespace

void play_source(ALuint source) {
  std::lock_guard lock(one_at_a_time);
  al.alSourcePlay(source);
}

void process_deferred_updates() {
  std::lock_guard lock(one_at_a_time);
  al.alProcessUpdatesSOFT();
}
