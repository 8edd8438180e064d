#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The local server's practice match: its map, its other player and what it
// says. The field: a meadow of grass where the player starts (10, 10), a
// gravel pit to the south with a hole three steps from the start (10, 7), a
// wall to the north with a door through it (used from 10, 14) into a paved
// courtyard with a staircase up to a landing (from 16, 19 north to
// 16, 25 at level 5) with a railing round it, a sign beside the start (11, 10), an ambience over the
// meadow, a fountain in the courtyard, a reverb in the courtyard and an echo
// in the pit.
namespace practice {

constexpr std::string_view map_name = "practice";
constexpr int start_x = 10, start_y = 10, start_z = 0;

// The map, in the client's map format ("mapdata" carries it whole).
const std::string& map_text();

// The other player of the match and its round: where it walks.
constexpr std::string_view bot_name = "Rook";
struct step {
  int x, y, facing;
};
const std::vector<step>& bot_round();
// What the bot says on the chat channel, one line a visit.
const std::vector<std::string>& bot_chat_lines();

// A short tone in Opus frames of 20 ms (48 kHz mono), as the voice
// channel carries them after the speaker's name.
std::vector<std::string> voice_tone_frames(int count);

// What the server says to a request the player sends by a key that the
// practice match has no part for (using an item, throwing, building ...);
// empty for any other request.
std::string unsupported_answer(const std::string& keyword);

// The sounds the server names itself (the welcome, the chat, the shots,
// the map's own sounds), beyond those the client's code plays.
const std::vector<std::string>& server_sound_names();

}  // namespace practice
}  // namespace testsupport
