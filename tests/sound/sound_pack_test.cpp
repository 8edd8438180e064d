// The sound pack: the packer's output read back by name, and every way a
// pack can be wrong failing clearly instead of producing sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/sound/audio.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_pack.h"
#include "engine/sound/sound_pool.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/temp_dirs.h"

namespace fs = std::filesystem;
using namespace soundtest;

TEST(SoundPack, PackedSoundsLoadByNameAndPlay) {
  testsupport::temp_dir dir;
  fs::create_directories(dir / "in");
  testsupport::write_sound_folder(dir / "in", {"misc329.ogg", "gamedooropen.ogg"});
  write_wav(dir / "in" / "beep.wav");
  ASSERT_EQ(run_packer(dir / "in", dir / "sounds.dat"), 0);

  // The pack is read only through the layer: the sound files are gone.
  fs::remove_all(dir / "in");
  EXPECT_TRUE(set_sound_storage((dir / "sounds.dat").string()));
  ASSERT_TRUE(set_sound_decryption_key(test_key)) << sound_pack_error();
  EXPECT_EQ(sound_pack_error(), "");

  SoundPool pool;
  for (const char* name : {"misc329.ogg", "gamedooropen.ogg", "beep.wav"}) {
    auto item = pool.play_stationary(name, false);
    EXPECT_TRUE(pool.sound_is_playing(item)) << name;
    EXPECT_EQ(item->filename, name);
  }
  EXPECT_EQ(pool.items.size(), 3u);
}

TEST(SoundPack, PackerRefusesMissingKey) {
  testsupport::temp_dir dir;
  fs::create_directories(dir / "in");
  testsupport::write_sound_folder(dir / "in", {"a.ogg"});
  EXPECT_NE(run_packer(dir / "in", dir / "sounds.dat", ""), 0);
  EXPECT_FALSE(fs::exists(dir / "sounds.dat"));
}

TEST(SoundPack, WrongKeyOrCutPackIsAClearError) {
  testsupport::temp_dir dir;
  fs::create_directories(dir / "in");
  testsupport::write_sound_folder(dir / "in", {"a.ogg", "b.ogg"});
  ASSERT_EQ(run_packer(dir / "in", dir / "good.dat"), 0);
  const auto size = fs::file_size(dir / "good.dat");

  struct bad_case {
    const char* what;
    std::uintmax_t keep;  // bytes kept of the good pack
    std::string key;
    const char* message;
  };
  const bad_case cases[] = {
      {"wrong key", size, std::string(test_key) + "x", "wrong sound-pack key"},
      {"cut inside the header", 20, test_key, "not a sound pack"},
      {"cut inside the index", 60, test_key, "damaged"},
      {"cut inside the last sound", size - 10, test_key, "truncated"},
      {"empty file", 0, test_key, "not a sound pack"},
  };
  for (const auto& c : cases) {
    const auto path = dir / "bad.dat";
    fs::copy_file(dir / "good.dat", path, fs::copy_options::overwrite_existing);
    fs::resize_file(path, c.keep);
    set_sound_storage(path.string());
    EXPECT_FALSE(set_sound_decryption_key(c.key)) << c.what;
    EXPECT_NE(sound_pack_error().find(c.message), std::string::npos)
        << c.what << ": " << sound_pack_error();
    sound s;
    EXPECT_FALSE(s.load("a.ogg")) << c.what;
    EXPECT_FALSE(s.play()) << c.what;
  }
  set_sound_storage((dir / "missing.dat").string());
  EXPECT_FALSE(set_sound_decryption_key(test_key));
  EXPECT_NE(sound_pack_error().find("No such file"), std::string::npos) << sound_pack_error();
}

TEST(SoundPack, DamagedSoundFailsAloneAndOthersStillLoad) {
  testsupport::temp_dir dir;
  fs::create_directories(dir / "in");
  testsupport::write_sound_folder(dir / "in", {"a.ogg", "b.ogg"});
  ASSERT_EQ(run_packer(dir / "in", dir / "sounds.dat"), 0);
  {
    // Flip one byte near the end: inside the last sound's sealed box.
    std::fstream f(dir / "sounds.dat", std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(-40, std::ios::end);
    char c = 0;
    f.read(&c, 1);
    f.seekp(-40, std::ios::end);
    c = static_cast<char>(c ^ 0x55);
    f.write(&c, 1);
  }
  set_sound_storage((dir / "sounds.dat").string());
  ASSERT_TRUE(set_sound_decryption_key(test_key)) << sound_pack_error();
  sound a, b;
  EXPECT_TRUE(a.load("a.ogg"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(b.load("b.ogg"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("\"b.ogg\" is damaged"), std::string::npos) << err;
}

// Every box is sealed under a nonce of its own: the same sounds packed
// twice give two different files, and two equal sounds in one pack two
// different boxes (one nonce for both would let the one be read from the
// other). Each pack still opens and gives the sounds back.
TEST(SoundPack, EachBoxIsSealedUnderItsOwnNonce) {
  testsupport::temp_dir dir;
  std::vector<unsigned char> content(1000);
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<unsigned char>(i * 7 + 3);
  const std::vector<std::pair<std::string, std::vector<unsigned char>>> files = {{"a.ogg", content},
                                                                                 {"b.ogg", content}};
  const auto first = dir / "first.dat", second = dir / "second.dat";
  write_sound_pack(first.string(), files, test_key);
  write_sound_pack(second.string(), files, test_key);
  const std::string one = testsupport::read_file(first), other = testsupport::read_file(second);
  ASSERT_EQ(one.size(), other.size());
  // (Compared as truths: the bytes would fill pages.)
  EXPECT_TRUE(one != other) << "the two packs are the same bytes";
  // The index's nonce follows the 8 bytes of the magic.
  EXPECT_TRUE(one.substr(8, 24) != other.substr(8, 24)) << "both indexes have the same nonce";
  // The two sounds' boxes end the file, one after the other.
  const std::size_t box = 24 + content.size() + 16;
  ASSERT_GT(one.size(), 2 * box);
  const std::string box_a = one.substr(one.size() - 2 * box, box), box_b = one.substr(one.size() - box);
  EXPECT_TRUE(box_a.substr(0, 24) != box_b.substr(0, 24)) << "both sounds have the same nonce";
  EXPECT_TRUE(box_a.substr(24, content.size()) != box_b.substr(24, content.size()))
      << "the same sound is sealed into the same bytes twice";
  for (const auto& path : {first, second}) {
    sound_pack pack(path.string(), test_key);
    EXPECT_EQ(pack.read("a.ogg"), content) << path;
    EXPECT_EQ(pack.read("b.ogg"), content) << path;
  }
}

// The server names the sounds: however many it asks for that the pack
// lacks, only so many lines are printed (and names kept), then one line
// says that the rest go unlisted.
TEST(SoundPack, UnknownNamesAreListedOnlyUpToALimit) {
  // The names already told are the process's: the count starts afresh in a
  // process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testsupport::temp_dir dir;
        make_open_pack(dir.path(), {"a.ogg"});
        testing::internal::CaptureStderr();
        for (int i = 0; i < 1500; ++i) sound().load("missing" + std::to_string(i) + ".ogg");
        const std::string err = testing::internal::GetCapturedStderr();
        const auto lines = std::count(err.begin(), err.end(), '\n');
        const bool ended = err.ends_with("sound: more sounds cannot be loaded; they are not listed\n");
        std::_Exit(lines == 1001 && ended ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, "fast");
}

TEST(SoundPack, NamesThatAreNotPlainNamesAreRefused) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"a.ogg"});
  SoundPool pool;
  for (const char* name : {"../a.ogg", "sounds/a.ogg", "/etc/passwd", "..", "a..ogg", "x\\a.ogg", ""}) {
    sound s;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.load(name)) << name;
    auto item = pool.play_3d(name, 0, 0, 0, 1, 1, 0, 0, false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not a sound name"), std::string::npos) << name << ": " << err;
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(pool.sound_is_playing(item)) << name;
  }
  EXPECT_TRUE(pool.items.empty());
}

// One line for the name, however often it is asked for: a step the pack
// lacks is not reported at every step.
TEST(SoundPack, UnknownNameGivesOneLineAndAQuietItem) {
  testsupport::temp_dir dir;
  make_open_pack(dir.path(), {"a.ogg"});
  SoundPool pool;
  testing::internal::CaptureStderr();
  auto item = pool.play_stationary("nothere.ogg", true);
  pool.destroy_sound(pool.play_stationary("nothere.ogg", false));
  sound again;
  EXPECT_FALSE(again.load("nothere.ogg"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("nothere.ogg"), std::string::npos) << err;
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(pool.sound_is_playing(item));
  EXPECT_TRUE(pool.items.empty());
  // What callers do next with the item does nothing harmful.
  item->handle->volume = -25;
  item->handle->pitch = 150;
  item->handle->stop();
  EXPECT_FALSE(pool.pause_sound(item));
  pool.destroy_sound(item);
  EXPECT_TRUE(pool.sound_is_playing(pool.play_stationary("a.ogg", false)));
}
