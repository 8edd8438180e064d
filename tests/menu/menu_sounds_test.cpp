// What a menu plays and how it speaks, heard the way a player hears it: the
// sounds the client started (its sound log), the requests the server got,
// and whether each text cut off the speech before it.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/network/network.h"
#include "engine/sound/audio.h"
#include "engine/sound/sound_pack.h"
#include "globals/globals.h"
#include "menu/menu.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/enet_server.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/sound_log.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

namespace {

using namespace std::chrono_literals;
using menutest::keys;
using menutest::menu_env;
using menutest::script;
using sorvel::menu;
using testsupport::queued;
using strings = std::vector<std::string>;

// In place before any test of the program plays a sound.
testsupport::sound_log sounds;

constexpr const char* pack_key = "menu sounds test key";

// A sound pack that holds `names`, open for the rest of the test.
void open_pack(const testsupport::temp_dir& dir, const strings& names) {
  ASSERT_TRUE(audio_is_open() || open_audio_loopback());
  std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
  for (const auto& path : testsupport::write_sound_folder(dir / "sounds", names)) {
    std::ifstream in(path, std::ios::binary);
    files.emplace_back(path.filename().string(), std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
  }
  write_sound_pack((dir / "sounds.dat").string(), files, pack_key);
  set_sound_storage((dir / "sounds.dat").string());
  ASSERT_TRUE(set_sound_decryption_key(pack_key));
}

menu yes_or_no(const sorvel::menu_options& options) {
  menu m(options);
  m.add_item_tts("Yes", "yes");
  m.add_item_tts("No", "no");
  return m;
}

// Running against either end of a list plays its edge sound and says
// nothing (the entry stays where it was); with wrap on, the wrap sound
// plays and the entry at the other end is clicked and spoken. The intro and
// the first entry wait for the speech before them; each move cuts it off.
TEST(MenuSounds, TheEndsOfTheListSoundTheirEdgeOrTheirWrap) {
  menu_env env;
  testsupport::temp_dir dir;
  open_pack(dir, {"click.ogg", "edge.ogg", "wrap.ogg"});
  menu m = yes_or_no({.click_sound = "click.ogg", .edge_sound = "edge.ogg", .wrap_sound = "wrap.ogg"});

  sounds.clear();
  script(m, {keys({SDLK_DOWN}), keys({SDLK_DOWN}), keys({SDLK_UP}), keys({SDLK_UP}), keys({SDLK_ESCAPE})});
  EXPECT_EQ(m.run("Do you agree?", true, 0), 0);
  EXPECT_EQ(sounds.played(), (strings{"click.ogg", "edge.ogg", "click.ogg", "edge.ogg"}));
  EXPECT_EQ(env.speech.marked_lines(), (strings{queued("Do you agree?"), queued("Yes"), "No", "Yes"}));

  sounds.clear();
  env.speech.clear();
  m.wrap = true;
  script(m, {keys({SDLK_UP}), keys({SDLK_DOWN}), keys({SDLK_ESCAPE})});
  EXPECT_EQ(m.run("Do you agree?", true, 0), 0);
  EXPECT_EQ(sounds.played(), (strings{"wrap.ogg", "click.ogg", "wrap.ogg", "click.ogg"}));
  EXPECT_EQ(env.speech.marked_lines(), (strings{queued("Do you agree?"), queued("Yes"), "No", "Yes"}));

  // With no entry chosen the intro cuts off what was being said.
  env.speech.clear();
  script(m, {keys({SDLK_DOWN}), keys({SDLK_ESCAPE})});
  m.run("Do you agree?", true, -1);
  EXPECT_EQ(env.speech.marked_lines(), (strings{"Do you agree?", "Yes"}));
}

// A menu whose sound is "category" asks the server to play the category
// sound each time that sound is due, also when the menu plays no sounds of
// its own.
TEST(MenuSounds, TheCategorySoundIsRequestedFromTheServer) {
  menu_env env;
  testsupport::scripted_server server;
  ASSERT_TRUE(g.n.setup_client(100, 100));
  ASSERT_NE(g.n.connect("127.0.0.1", server.port()), 0);
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (g.n.request().type != event_connect) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no connection to the scripted server";
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(server.wait_connected());

  for (bool pan_sounds : {false, true}) {
    server.clear_packets();
    menu m = yes_or_no({.click_sound = "category", .edge_sound = "category"});
    m.pan_sounds = pan_sounds;
    // Down clicks, the next Down runs against the end.
    script(m, {keys({SDLK_DOWN}), keys({SDLK_DOWN}), keys({SDLK_ESCAPE})});
    m.run("Which one?", true, 0);
    // Whatever the menu sent arrives, in order, before this.
    g.n.send_reliable(0, "end of menu", 0);
    ASSERT_TRUE(server.wait_for(0, "end of menu")) << "pan_sounds " << pan_sounds;
    strings requests;
    for (const auto& packet : server.packets()) requests.push_back(packet.data);
    EXPECT_EQ(requests, (strings{"xplay category", "xplay category", "end of menu"})) << "pan_sounds " << pan_sounds;
  }
}

}  // namespace
