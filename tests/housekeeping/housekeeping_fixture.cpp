#include "tests/housekeeping/housekeeping_fixture.h"

#include <chrono>

#include "engine/sound/audio.h"
#include "game/game_module.h"
#include "game/request_text.h"
#include "globals/globals.h"
#include "tests/sound/sound_helpers.h"

const std::vector<std::string> world_sound_names = {
    "misc53.ogg",   "misc331.ogg",  "misc333.ogg",  "misc334.ogg",    "fall.ogg",
    "wall.ogg",     "brickwall.ogg", "grass.ogg",   "grassland.ogg",  "concreteland.ogg",
    "wallland.ogg", "door1.ogg", "dooropen.ogg", "doorclose.ogg",    "fallingwithoutparachute.ogg", "parachuteloop.ogg"};

housekeeping_test::housekeeping_test() {
  // Long enough that a sound started by a step is still playing when the
  // test looks.
  soundtest::make_open_pack(dir_.path(), world_sound_names, 3.0);
  // The device closed at the test's start opens again as at a process's
  // first sound: voice sources and zone effects are made on it before any
  // sound plays.
  open_audio();
  g.p.destroy_all();
  connect();
}

housekeeping_test::~housekeeping_test() {
  g.p.destroy_all();
  g.players.clear();
}

std::vector<housekeeping_test::started> housekeeping_test::new_sounds() {
  std::vector<started> out;
  for (const pool_item& item : g.p.items) {
    if (!seen_.insert(item).second) continue;
    out.push_back({item->filename, item->x, item->y, item->z, item->start_pitch, item->placed_3d, item->looping});
  }
  return out;
}

std::vector<std::string> housekeeping_test::new_sound_names() {
  std::vector<std::string> names;
  for (const started& s : new_sounds()) names.push_back(s.name);
  return names;
}

std::vector<std::string> housekeeping_test::sent() {
  const std::string marker = "--marker--";
  EXPECT_TRUE(send_request(marker));
  EXPECT_TRUE(server_.wait_for(0, marker).has_value());
  std::vector<std::string> texts;
  for (const auto& packet : server_.packets()) {
    if (packet.data == marker) break;
    if (packet.channel == 0) texts.push_back((packet.reliable ? "R " : "U ") + packet.data);
  }
  server_.clear_packets();
  return texts;
}
