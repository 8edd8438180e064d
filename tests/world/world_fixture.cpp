/*
 * Sets up and tears down the shared state that world tests run on. The constructor needs an audio
 * device first, then packs the test's sounds in a temporary folder, resets the player's globals,
 * and finally connects and waits for the server. Tests change g and read the outcome back as sound
 * names from the pool and texts the server received. As g outlives each fixture, the destructor
 * empties what a test may have filled.
 */
#include "tests/world/world_fixture.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/sound/audio.h"
#include "engine/sound/sound_pack.h"
#include "game/startup/match_reset.h"
#include "game/world/doors.h"
#include "game/world/map_access.h"
#include "game/world/moving_sounds.h"
#include "game/world/sources.h"
#include "globals/globals.h"
#include "tests/support/sound_fixture.h"

namespace {
constexpr const char* pack_key = "world test key: letters, digits 0123 and signs !?";

// Files are stored under their bare names, so a sound is known as "sign.ogg", without its folder.
void open_pack(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  const auto written = testsupport::write_sound_folder(folder / "sounds", names, 0.5);
  std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
  for (const auto& path : written) {
    std::ifstream in(path, std::ios::binary);
    files.emplace_back(path.filename().string(),
                       std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
  }
  const auto pack = folder / "sounds.dat";
  write_sound_pack(pack.string(), files, pack_key);
  set_sound_storage(pack.string());
  if (!set_sound_decryption_key(pack_key)) throw std::runtime_error("test pack does not open");
}
}  // namespace

world_test::world_test(const std::vector<std::string>& sounds) {
  // A device that is already open is reused, so fixtures in one process can follow each other.
  if (!audio_is_open() && !open_audio_loopback()) throw std::runtime_error("no loopback device");
  open_pack(dir_.path(), sounds);
  g.writeprefs = [] {};
  g.mapname = "main";
  g.me = vector(5, 5, 0);
  g.facing = 0;
  g.can_move = true;
  g.dmoving = false;
  connect();
  server_.wait_connected();
}

world_test::~world_test() {
  destroy_all_msounds();
  clear_map();
  g.players.clear();
  g.p.destroy_all();
  g.inv.clear();
  g.invcategories.clear();
}

std::vector<std::string> world_test::default_sounds() {
  // Wood has three step variants, so tests match the prefix "woodstep" rather than a whole name.
  return {"woodstep1.ogg", "woodstep2.ogg",  "woodstep3.ogg",  "grassstep1.ogg",
          "stonestep1.ogg", "wallbrick.ogg", "dooropen.ogg",   "doorclose.ogg",
          "dooruse.ogg",   "sign.ogg",       "engine.ogg",     "rain.ogg",
          "birds.ogg"};
}

std::vector<std::string> world_test::pool_sounds() {
  std::vector<std::string> names;
  // A sound held twice is listed twice; tests comparing whole lists empty the pool before each
  // action.
  for (const auto& item : g.p.items) names.push_back(item->filename);
  return names;
}

std::vector<std::string> world_test::take_requests() {
  // Unreliable packets may trail reliable ones: wait for a marker sent
  // unreliably too, and give stragglers a moment.
  const std::string marker = "--marker--";
  g.n.send_unreliable(0, marker, 0);
  server_.wait_for(0, marker);
  std::vector<std::string> texts;
  // Leaving the marker out lets a blocked step give an empty list, while a step from 5,5,0 to
  // 5,6,0 gives just "move_to_a 5 6 0".
  for (const auto& packet : server_.packets())
    if (packet.channel == 0 && packet.data != marker) texts.push_back(packet.data);
  server_.clear_packets();
  return texts;
}
