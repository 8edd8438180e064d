#pragma once

#include <vector>

#include "game/menus/settings_entries.h"

// The values the list settings of the settings menu offer, asked for each
// time the menu opens (a device plugged in meanwhile is offered).

// "Default" (no value), then the output devices as the sound library lists them.
std::vector<setting_choice> sound_card_choices();
// The capture library's devices that can record, by index.
std::vector<setting_choice> microphone_choices();
// Rates the voice encoder takes, in bits a second.
std::vector<setting_choice> bitrate_choices();
// Rates the voice encoder and capture take, in hertz.
std::vector<setting_choice> samplerate_choices();
// Whom the player's voice reaches.
std::vector<setting_choice> voice_audience_choices();
