// The local practice server's pack and map: the pack lacks no sound the
// client can ask for, and the map reads as the client reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/world/map.h"
#include "tests/support/client_sounds.h"
#include "tests/support/local_server.h"
#include "tests/support/practice_match.h"
#include "tests/support/temp_dirs.h"

namespace {

namespace fs = std::filesystem;
using testsupport::client_sound_names;

bool in_pack(const std::string& name) {
  const auto& pack = client_sound_names();
  return std::binary_search(pack.begin(), pack.end(), name);
}

// Every line of the client's code that plays a composed name is one the
// scan knows how to complete; otherwise the pack would miss its names.
TEST(client_sounds, every_sound_the_client_plays_is_in_the_pack) {
  const testsupport::client_sound_scan scan = testsupport::scan_client_sounds(KALVORA_SOURCE_DIR);
  std::string unknown;
  for (const std::string& line : scan.unknown) unknown += line + "\n";
  EXPECT_TRUE(scan.unknown.empty()) << "sounds composed in a way the pack's scan does not know:\n" << unknown;
  for (const std::string& name : scan.names) EXPECT_TRUE(in_pack(name)) << name;
  for (const std::string& name : testsupport::practice::server_sound_names()) EXPECT_TRUE(in_pack(name)) << name;
  // Plain names, numbered families and names made from the catalogues.
  for (const char* name : {"aiming.ogg", "turn.ogg", "misc128.ogg", "fwhisper.wav", "menuclick.ogg", "jump4.ogg",
                           "category6.ogg", "weaponturn10.ogg", "grassstep5.ogg", "gravelland.ogg",
                           "concretehardland.ogg", "woodfall.ogg", "wallbrick.ogg", "dooropen13.ogg",
                           "doorclose6.ogg", "birds.ogg"})
    EXPECT_TRUE(in_pack(name)) << name;
  EXPECT_FALSE(in_pack("wallbrickstep1.ogg")) << "walls are not walked on";
}

// A fixture tree standing for the client's sources: what the scan takes,
// what it leaves (comments, the tests' own folder) and what it flags.
TEST(client_sounds, scan_reads_names_families_and_flags_unknown_compositions) {
  testsupport::temp_dir root{"client-sounds"};
  testsupport::write_file(root.path() / "game/a.cpp",
                          "  play(\"newsound.ogg\");\n"
                          "  // play(\"commented.ogg\");\n"
                          "  play(\"ring\" + std::to_string(kalvora::random(2, 3)) + \".ogg\");\n"
                          "  play(surface + \"slide.ogg\");\n"
                          "  play(colour + \"paint.ogg\");\n");
  testsupport::write_file(root.path() / "tests/b.cpp", "  play(\"testonly.ogg\");\n");
  const testsupport::client_sound_scan scan = testsupport::scan_client_sounds(root.path());
  for (const char* name : {"newsound.ogg", "ring2.ogg", "ring3.ogg", "grassslide.ogg"})
    EXPECT_TRUE(scan.names.contains(name)) << name;
  for (const char* name : {"commented.ogg", "ring1.ogg", "ring4.ogg", "testonly.ogg", "wallbrickslide.ogg"})
    EXPECT_FALSE(scan.names.contains(name)) << name;
  ASSERT_EQ(scan.unknown.size(), 1u);
  EXPECT_NE(scan.unknown[0].find("game/a.cpp:5:"), std::string::npos) << scan.unknown[0];
}

TEST(client_sounds, the_written_folder_holds_the_whole_pack) {
  testsupport::temp_dir folder{"client-sounds-written"};
  testsupport::write_client_sounds(folder.path());
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    EXPECT_GT(fs::file_size(entry.path()), 0u) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, client_sound_names().size());
}

// Every line of the practice map is one the client's map reader takes, and
// the places the match relies on are where it says.
TEST(practice_map, reads_whole_in_the_clients_map_format) {
  world_map map;
  std::istringstream lines(testsupport::practice::map_text());
  for (std::string line; std::getline(lines, line);) EXPECT_TRUE(map.add_line(line)) << line;
  using namespace testsupport::practice;
  EXPECT_EQ(map.tile_at(start_x, start_y, start_z), "grass");
  EXPECT_EQ(map.zone_at(start_x, start_y, start_z), "the meadow");
  EXPECT_EQ(map.tile_at(start_x, start_y - 5, 0), "gravel");
  EXPECT_EQ(map.tile_at(start_x, start_y - 3, 0), "") << "the hole, three steps south of the start";
  EXPECT_EQ(map.tile_at(start_x, 15, 0), "wallbrick");
  EXPECT_EQ(map.zone_at(start_x, 20, 0), "the courtyard");
  EXPECT_TRUE(map.reverb_at(start_x, 20, 0));
  EXPECT_TRUE(map.echo_at(start_x, 5, 0));
  EXPECT_NE(map.staircase_at(16, 22, 2), nullptr);
  ASSERT_EQ(map.doors().size(), 2u);
  EXPECT_EQ(map.signs().size(), 1u);
  EXPECT_EQ(map.sources().size(), 2u);
  for (const map_door& door : map.doors()) {
    EXPECT_TRUE(in_pack(door.opensound)) << door.opensound;
    EXPECT_TRUE(in_pack(door.closesound)) << door.closesound;
  }
  for (const map_source& source : map.sources()) EXPECT_TRUE(in_pack(source.sound)) << source.sound;
  // The other player walks on the meadow.
  for (const step& s : bot_round()) EXPECT_EQ(map.zone_at(s.x, s.y, 0), "the meadow") << s.x << ", " << s.y;
}

}  // namespace
