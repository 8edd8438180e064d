#pragma once

// The two playback threads of another player's voice: one per stream,
// started when the player is added, each holding the player until it ends.
// Each runs until the player's voice_stop is set (player::stop_voice).

#include <memory>

class player;

void handle_voicechat_data(std::shared_ptr<player> p);
void handle_voicechat_data2(std::shared_ptr<player> p);
