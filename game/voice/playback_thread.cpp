#include "game/voice/playback_thread.h"

#include <chrono>
#include <thread>

#include "engine/world/player.h"

namespace {
// Until playback lands, a stream's thread only waits for its stop.
void wait_for_stop(const std::shared_ptr<player>& p) {
  while (!p->voice_stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
}  // namespace

void handle_voicechat_data(std::shared_ptr<player> p) { wait_for_stop(p); }
void handle_voicechat_data2(std::shared_ptr<player> p) { wait_for_stop(p); }
