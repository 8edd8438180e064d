#pragma once

#include <string_view>

// When KALVORA_SOUND_LOG names a file, every sound that starts or stops is
// appended to it as one line, "play NAME" or "stop NAME" (a voice stream as
// "play voice PLAYER" for each batch it plays and "stop voice PLAYER" when
// its source goes: played out, its player gone, the match reset; a zone's
// effect on a voice as "reverb on voice PLAYER", "echo off community voice
// PLAYER" ...), so a test of the whole program hears what a player would.
// Without it nothing is written and the cost is one test of a flag.
void log_sound(std::string_view event, std::string_view name);
