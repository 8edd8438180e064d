#include <opus/opus.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/util/constants.h"
#include "engine/util/security.h"
#include "game/startup/kalvora_main.h"
#include "game/startup/module_load.h"
#include "game/startup/voice_setup.h"
#include "globals/globals.h"
#include "tests/startup/startup_fixture.h"

namespace fs = std::filesystem;

TEST_F(startup_test, language_files_are_enciphered_once) {
  const fs::path lang = program_.path() / "lang";
  testsupport::write_file(lang / "en.txt", "hello=Hello\nbye=Goodbye\n");
  testsupport::write_file(lang / "empty.txt", "");
  testsupport::write_file(lang / "tr.txt", "hello=Merhaba\n");
  ASSERT_TRUE(file_encrypt((lang / "tr.txt").string(), g.langkey));
  const std::string tr_before = testsupport::read_file(lang / "tr.txt");
  testsupport::write_file(lang / "sub" / "de.txt", "hello=Hallo\n");
  ASSERT_EQ(mkfifo((lang / "pipe").c_str(), 0600), 0);  // reading it would block start-up
  testsupport::write_file(settings_.path() / "outside.txt", "not ours\n");
  fs::create_symlink(settings_.path() / "outside.txt", lang / "link.txt");

  encipher_language_files();
  const std::string en_once = testsupport::read_file(lang / "en.txt");
  encipher_language_files();

  EXPECT_EQ(testsupport::read_file(lang / "en.txt"), en_once) << "enciphered twice";
  EXPECT_NE(en_once, "hello=Hello\nbye=Goodbye\n");
  EXPECT_EQ(file_decrypt((lang / "en.txt").string(), g.langkey), std::optional<std::string>("hello=Hello\nbye=Goodbye\n"));
  EXPECT_EQ(testsupport::read_file(lang / "empty.txt"), "");
  EXPECT_EQ(testsupport::read_file(lang / "tr.txt"), tr_before);
  EXPECT_EQ(testsupport::read_file(lang / "sub" / "de.txt"), "hello=Hallo\n");
  EXPECT_TRUE(fs::is_fifo(lang / "pipe"));
  EXPECT_EQ(testsupport::read_file(settings_.path() / "outside.txt"), "not ours\n");
}

// Written once in the application-data folder, byte for byte, with no line
// end after the last line; an existing file is never changed.
TEST_F(startup_test, openal_configuration_is_written_once) {
  const std::string path = openal_config_path();
  EXPECT_EQ(path, DIRECTORY_APPDATA() + "/alsoft.ini");
  EXPECT_EQ(fs::path(path).parent_path(), settings_.path());

  write_openal_config(path);
  EXPECT_EQ(testsupport::read_file(path),
            "[General]\nsources=512\nslots=100000\n\n[decoder]\nhq-mode=true");

  testsupport::write_file(path, "[General]\nsources=8\n");
  write_openal_config(path);
  EXPECT_EQ(testsupport::read_file(path), "[General]\nsources=8\n");
}

TEST(voice_setup, frames_per_buffer_are_twenty_milliseconds_rounded_half_to_even) {
  const std::vector<std::pair<int, int>> cases = {
      {48000, 960}, {44100, 882}, {24000, 480}, {16000, 320}, {8000, 160},
      {11025, 220},  // 220.5: the tie goes to the even neighbour
      {33075, 662},  // 661.5
      {22050, 441},
  };
  for (const auto& [rate, frames] : cases) EXPECT_EQ(frames_per_buffer(rate), frames) << rate;
}

// A waiting pack replaces the old one in one step; without one nothing moves.
TEST_F(startup_test, waiting_sound_pack_takes_the_place_of_the_old_one) {
  struct pack_case {
    const char* name;
    const char* old_pack;      // nullptr: no "sounds.dat"
    const char* waiting_pack;  // nullptr: no "sounds1.dat"
    const char* result;        // what "sounds.dat" holds afterwards
  };
  const std::vector<pack_case> cases = {
      {"nothing waiting", "old", nullptr, "old"},
      {"waiting, no old pack", nullptr, "new", "new"},
      {"waiting and old pack", "old", "new", "new"},
  };
  const fs::path pack = program_.path() / "sounds.dat";
  const fs::path waiting = program_.path() / "sounds1.dat";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(pack);
    fs::remove(waiting);
    if (c.old_pack) testsupport::write_file(pack, c.old_pack);
    if (c.waiting_pack) testsupport::write_file(waiting, c.waiting_pack);

    EXPECT_EQ(swap_waiting_sound_pack(), c.waiting_pack != nullptr);
    EXPECT_EQ(testsupport::read_file(pack), c.result);
    EXPECT_FALSE(fs::exists(waiting));
  }
}

// A stored sample rate the encoder refuses (44100, which the sound card
// offers) is replaced by 48000, and the player hears it; a rate it takes is
// kept without a word.
TEST_F(startup_test, a_refused_sample_rate_is_said_when_it_is_replaced) {
  const struct {
    int stored;
    int used;
  } rows[] = {{44100, 48000}, {24000, 24000}, {8000, 8000}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stored);
    voice.samplerate = 0;
    g.samplerate = r.stored;
    speech_.clear();
    make_voice_encoder();
    opus_int32 rate = 0;
    EXPECT_EQ(opus_encoder_ctl(voice.opus_encoder, OPUS_GET_SAMPLE_RATE(&rate)), OPUS_OK);
    EXPECT_EQ(rate, r.used);
    EXPECT_EQ(g.samplerate, r.used);
    const std::vector<std::string> said =
        r.used == r.stored ? std::vector<std::string>{} : std::vector<std::string>{refused_samplerate_notice(r.stored)};
    EXPECT_EQ(speech_.lines(), said);
  }
  voice.samplerate = 0;
  g.samplerate = 48000;
}

// A stored bit rate the encoder refuses falls back to the usual one instead
// of stopping every start.
// The encoder is asked what it took: the setting alone could say anything.
TEST_F(startup_test, a_refused_bit_rate_falls_back_to_the_usual_one) {
  const auto encoder_bitrate = [] {
    opus_int32 rate = 0;
    EXPECT_EQ(opus_encoder_ctl(voice.opus_encoder, OPUS_GET_BITRATE(&rate)), OPUS_OK);
    return rate;
  };
  for (int stored : {0, -5, -999}) {
    g.samplerate = 48000;
    make_voice_encoder();
    g.bitrate = stored;
    EXPECT_NO_THROW(set_voice_encoder_rate()) << stored;
    EXPECT_EQ(g.bitrate, 32000) << stored;
    EXPECT_EQ(encoder_bitrate(), 32000) << stored;
  }
  for (int stored : {24000, 12000}) {
    g.bitrate = stored;
    set_voice_encoder_rate();
    EXPECT_EQ(g.bitrate, stored);
    EXPECT_EQ(encoder_bitrate(), stored);
  }
  opus_int32 complexity = -1;
  EXPECT_EQ(opus_encoder_ctl(voice.opus_encoder, OPUS_GET_COMPLEXITY(&complexity)), OPUS_OK);
  EXPECT_EQ(complexity, 0);
}
