#include "tests/support/practice_match.h"

#include <opus/opus.h>

#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>

namespace testsupport::practice {

const std::string& map_text() {
  static const std::string text =
      // Floors: grass where the player starts, gravel to the south around
      // the hole (x 9-11, y 6-7), paving beyond the wall to the north.
      "platform:0:20:8:14:0:0:grass\n"
      "platform:0:8:0:7:0:0:gravel\n"
      "platform:12:20:0:7:0:0:gravel\n"
      "platform:9:11:0:5:0:0:gravel\n"
      "wall:0:20:15:15:0:10:wallbrick\n"
      "platform:0:20:16:30:0:0:concrete\n"
      // Up to a landing of wood in the courtyard's corner: five steps from
      // the paving (a step onto a staircase climbs from the level it stands
      // on), over a solid body that carries the feet on every level.
      "staircase:15:17:20:24:0:4:concrete2:y\n"
      "platform:15:17:20:24:1:5:concrete2\n"
      "platform:15:17:25:27:5:5:wood\n"
      // A railing round the landing's open sides: a step off its far end
      // would otherwise come with no warning.
      "wall:14:18:28:28:5:6:wallbrick\n"
      "wall:14:14:25:27:5:6:wallbrick\n"
      "wall:18:18:25:27:5:6:wallbrick\n"
      // Through the wall and back: a door on each side of it.
      "door:10:10:14:14:0:0:10:17:0:600:dooropen.ogg:doorclose.ogg\n"
      "door:10:10:16:16:0:0:10:13:0:600:dooropen2.ogg:doorclose2.ogg\n"
      "sign:11:10:0:Practice field. The courtyard lies through the door to the north; mind the hole to the south.\n"
      "zone:0:20:8:14:0:10:the meadow\n"
      // The pit reaches down through the hole, as deep as a player may
      // fall while lying dead in it: a fall in leaves no zone behind.
      "zone:0:20:0:7:-100000:10:the gravel pit\n"
      // The one zone the zone tracking menu offers.
      "zone:0:20:16:30:0:10:the courtyard:trackable\n"
      "reverb:0:20:16:30:0:10:1:1:0.32:0.89:1.49:0.83:0.05:0.007:1.26:0.011:0.994:0\n"
      "echo:0:20:0:7:0:10:0.1:0.1:0.5:0.4:-1\n"
      "amb:0:20:8:14:0:10:birds.ogg:-30\n"
      "src:5:5:22:22:0:0:src1.ogg:-15";
  return text;
}

const std::vector<step>& bot_round() {
  static const std::vector<step> round = {
      {14, 12, 90}, {15, 12, 90}, {16, 12, 90}, {16, 11, 180}, {16, 10, 180}, {15, 10, 270}, {14, 10, 270}, {14, 11, 0},
  };
  return round;
}

const std::vector<std::string>& bot_chat_lines() {
  // One a visit, in turn.
  static const std::vector<std::string> lines = {
      "Rook: hello there, I am Rook. Shoot at me whenever you like.",
      "Rook: the door to the courtyard is just north of the start; Shift and Enter open it.",
      "Rook: mind the hole in the gravel pit.",
  };
  return lines;
}

std::string unsupported_answer(const std::string& keyword) {
  // By what the player asked for, in the player's words; each line opens
  // with a word that is no server keyword, so the client speaks it whole.
  static const std::map<std::string, std::string> asked_for = {
      {"useitem", "Using an item"},
      {"dropitem", "Dropping an item"},
      {"dropall", "Dropping all items"},
      {"unload", "Unloading a weapon"},
      {"throwweaponleft", "Throwing a weapon"},
      {"throwweaponright", "Throwing a weapon"},
      {"weaponfire", "Firing with Shift and Control"},
      {"weaponfire2", "Firing with Shift and Control"},
      {"talking", "Hearing who is talking"},
      {"talking2", "Hearing who is talking in the community"},
      {"build", "Building"},
      {"grouponline", "Asking who of your group is online"},
      {"communityonline", "Asking who of your community is online"},
      {"admchat", "Chatting with the staff"},
      {"teammessage", "Sending a team message"},
      {"mapmessage", "Sending a map message"},
      {"groupmessage", "Sending a group message"},
      {"communitymessage", "Sending a community message"},
      {"createticket", "Support tickets"},
      {"messagereport", "Reporting a message"},
  };
  const auto found = asked_for.find(keyword);
  if (found == asked_for.end()) return {};
  return found->second + " is not part of the practice match.";
}

std::vector<std::string> voice_tone_frames(int count) {
  constexpr int rate = 48000, frame = 960;
  int error = 0;
  OpusEncoder* encoder = opus_encoder_create(rate, 1, OPUS_APPLICATION_VOIP, &error);
  if (!encoder) throw std::runtime_error("no Opus encoder");
  std::vector<std::string> frames;
  std::vector<opus_int16> pcm(frame);
  unsigned char packet[4000];
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < frame; ++j)
      pcm[static_cast<std::size_t>(j)] =
          static_cast<opus_int16>(4000 * std::sin((i * frame + j) * 2 * std::numbers::pi * 330 / rate));
    const int length = opus_encode(encoder, pcm.data(), frame, packet, sizeof packet);
    if (length > 0) frames.emplace_back(reinterpret_cast<const char*>(packet), static_cast<std::size_t>(length));
  }
  opus_encoder_destroy(encoder);
  return frames;
}

const std::vector<std::string>& server_sound_names() {
  static const std::vector<std::string> names = {
      "welcome.ogg", "chat.ogg", "pistolfire.ogg", "pistolreload.ogg", "punchfire.ogg", "feetfire.ogg", "bullethit.ogg",
      "dooropen.ogg", "doorclose.ogg", "dooropen2.ogg", "doorclose2.ogg", "birds.ogg", "src1.ogg",
      "wallbrick.ogg",
  };
  return names;
}

}  // namespace testsupport::practice
