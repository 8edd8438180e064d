// The start-up steps that meet a folder the player may not write, or a
// file an earlier start left broken: none of them keeps the player from
// the game.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/util/constants.h"
#include "game/startup/kalvora_main.h"
#include "game/startup/startup_buffers.h"
#include "globals/globals.h"
#include "tests/startup/startup_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string openal_text = "[General]\nsources=512\nslots=100000\n\n[decoder]\nhq-mode=true";

}  // namespace

// Missing, empty or cut short (a full disk, a kill during the write): the
// configuration is written whole. Content of the player's own, or ours
// with lines added, is kept. A place it cannot be written in is no failure
// of the start.
TEST_F(startup_test, openal_configuration_is_written_whole_unless_the_player_has_one) {
  struct row {
    const char* name;
    std::optional<std::string> before;  // no value: no file
    std::string after;
  };
  const row rows[] = {
      {"missing", std::nullopt, openal_text},
      {"empty", "", openal_text},
      {"cut short", "[General]\nsources=512\nsl", openal_text},
      {"the player's own", "[General]\nsources=8\n", "[General]\nsources=8\n"},
      {"ours with a line added", openal_text + "\n[reverb]\nboost=-3\n", openal_text + "\n[reverb]\nboost=-3\n"},
  };
  const std::string path = openal_config_path();
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove(path);
    if (r.before) testsupport::write_file(path, *r.before);
    EXPECT_TRUE(write_openal_config(path));
    EXPECT_EQ(testsupport::read_file(path), r.after);
  }

  // A file where its folder should be: nothing can be written, and start-up
  // goes on.
  testsupport::write_file(settings_.path() / "not-a-folder", "");
  const fs::path nowhere = settings_.path() / "not-a-folder" / "alsoft.ini";
  EXPECT_FALSE(write_openal_config(nowhere.string()));
}

// A system-wide installation the player may not write has no language
// folder to make: there is nothing to encipher.
TEST_F(startup_test, no_language_folder_is_nothing_to_encipher) {
  fs::remove_all(program_.path() / "lang");
  EXPECT_NO_THROW(encipher_language_files());
}

// Buffers that are not to be kept, in a file that cannot be deleted (a
// folder in its place stands for a folder the player may not write): the
// file stays, start-up goes on with the 17 new buffers.
TEST_F(startup_test, saved_buffers_that_cannot_be_deleted_do_not_stop_the_start) {
  const fs::path file = saved_buffers_path();
  testsupport::write_file(file / "inside", "x");
  g.buffers.clear();
  g.buffersave = 0;
  EXPECT_NO_THROW(restore_buffers());
  EXPECT_EQ(g.buffers.size(), 17u);
  EXPECT_TRUE(fs::exists(file / "inside"));
}
