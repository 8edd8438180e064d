// Start-up where the player may not write: the settings folder read-only
// (with or without a lock file in it), the whole application-data folder
// read-only at the first start, saved buffers that cannot be deleted, a
// system-wide program folder. The game plays all the same and says once
// that settings cannot be saved; a second copy is still refused where a
// lock can be had. And the files a killed or odd start leaves behind: an
// empty audio configuration is written again, a killed save's temporary
// file is removed, a pipe in place of the sound pack is refused at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/desktop.h"
#include "tests/e2e/program_folder.h"
#include "tests/support/cores.h"
#include "tests/support/local_server.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

namespace {

namespace fs = std::filesystem;
using e2e::said;
using std::chrono::milliseconds;

constexpr const char* folders_handshake_token = "folders-handshake-token";
constexpr const char* folders_sound_key = "folders-sound-key";
// Each step of a start-up may take a while in a sanitizer build.
constexpr milliseconds folders_step_limit = testsupport::wait_limit;

const std::string not_saved = "Your settings could not be saved. The game goes on and tries again at the next change.";
const std::string main_menu = "Main menu";
const std::string first_question = "Be kind to other players.";  // the rules of a first start
// A returning player: no first-run question before the main menu.
const std::string returning_player = R"({"rules3": 1, "privacy": 1, "tutorial": 1})";

// The program as a player starts it: a test run by root runs it without
// the right to override file permissions, so that a folder of mode 0555
// stops it as it stops everyone else.
std::vector<std::string> as_a_player(const fs::path& program) {
  if (geteuid() != 0) return {program.string()};
  return {"setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--", program.string()};
}

// No write permission on a folder while the object lives.
class read_only {
 public:
  explicit read_only(fs::path folder) : folder_(std::move(folder)) {
    fs::permissions(folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  ~read_only() {
    std::error_code ec;
    fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add, ec);
  }
  read_only(const read_only&) = delete;
  read_only& operator=(const read_only&) = delete;

 private:
  fs::path folder_;
};

// One installation and one local server for every start of a test: packing
// the sounds takes seconds.
class start_up : public testing::Test {
 protected:
  start_up() {
    e2e::make_program_folder(program_.path(), folders_sound_key);
    // No message of the day: nothing waits for a key before the main menu.
    server_.web().serve("/kalvora/web_message.txt", "", 404);
  }

  fs::path settings_folder(const testsupport::temp_dir& appdata) const { return appdata.path() / "brellworks/kalvora"; }

  std::unique_ptr<e2e::child_process> start_from(const fs::path& installation, const testsupport::temp_dir& appdata,
                                                 const testsupport::speech_log& speech, const std::string& output) {
    return std::make_unique<e2e::child_process>(
        as_a_player(installation / "kalvora"),
        e2e::without_display(e2e::game_settings(appdata.path(), speech.path(), server_, folders_handshake_token, folders_sound_key)),
        outputs_.path() / output);
  }

  void show(const std::string& title, const testsupport::speech_log& speech, const std::string& output) {
    std::cout << "--- " << title << " spoke:\n";
    for (const auto& line : speech.lines()) std::cout << line << "\n";
    std::cout << "--- " << title << " output:\n" << output_of(output) << "\n";
  }

  std::string output_of(const std::string& name) const { return testsupport::read_file(outputs_.path() / name); }

  testsupport::temp_dir program_{"kalvora-program"};
  // Apart from the installation, which may be read-only.
  testsupport::temp_dir outputs_{"kalvora-output"};
  testsupport::local_server server_{folders_handshake_token};
};

}  // namespace

// Each folder the player may not write: the game reaches its first menu
// (the main menu, or the rules at a first start) and has said once, before
// it, that settings cannot be saved; only the system-wide installation,
// whose settings can be saved, says nothing of the kind.
TEST_F(start_up, a_folder_the_player_cannot_write_never_keeps_the_game_from_starting) {
  enum class folder { settings, appdata, program };
  struct row {
    const char* name;
    std::map<std::string, std::string> files;  // under the application-data folder
    folder unwritable;
    const std::string& reached;
    bool told;
    const char* output;  // a line the program's output holds ("" none)
  };
  const std::string settings = "brellworks/kalvora/settings.dat";
  const std::string lock = "brellworks/kalvora/running.lock";
  // The settings as the game itself writes them: with those nothing needs
  // saving, so only start-up can tell the player that a change will not
  // last.
  std::string as_saved;
  {
    testsupport::temp_dir appdata{"kalvora-appdata"};
    testsupport::write_file(appdata.path() / settings, returning_player);
    testsupport::speech_log speech;
    const auto earlier = start_from(program_.path(), appdata, speech, "earlier.txt");
    ASSERT_TRUE(said(speech, *earlier, main_menu)) << output_of("earlier.txt");
    ASSERT_TRUE(earlier->ask_to_end(folders_step_limit));
    as_saved = testsupport::read_file(appdata.path() / settings);
  }
  const row rows[] = {
      {"the settings folder read-only, no lock file in it", {{settings, as_saved}}, folder::settings, main_menu, true,
       "the game runs without the check"},
      {"the settings folder read-only, a lock file left in it", {{settings, returning_player}, {lock, ""}},
       folder::settings, main_menu, true, ""},
      {"saved buffers that cannot be deleted",
       {{settings, R"({"rules3": 1, "privacy": 1, "tutorial": 1, "buffersave": 0})"},
        {"brellworks/kalvora/buffers2.dat", "old buffers"}},
       folder::settings, main_menu, true, "cannot delete"},
      {"the application-data folder read-only at the first start", {}, folder::appdata, first_question, true,
       "audio configuration"},
      {"a system-wide program folder without a language folder", {{settings, returning_player}}, folder::program,
       main_menu, false, ""},
  };
  // A second installation, read-only for its row while the others start
  // from theirs.
  const testsupport::temp_dir system_wide{"kalvora-program"};
  fs::copy(program_.path(), system_wide.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);

  // A few at a time, all at once where the machine has the cores: each
  // start waits seconds on its opening sounds. A row with a lock file
  // starts a second copy beside the others, so one core is kept for it
  // (CTest counts this test as 6, tests/e2e/CMakeLists.txt).
  struct start {
    std::unique_ptr<testsupport::temp_dir> appdata;
    std::unique_ptr<read_only> unwritable;
    std::unique_ptr<testsupport::speech_log> speech;
    std::unique_ptr<e2e::child_process> program;
    std::string output;
  };
  std::vector<start> starts(std::size(rows));
  const std::size_t at_once = std::max<std::size_t>(1, testsupport::programs_at_once(starts.size() + 1) - 1);
  for (std::size_t first = 0; first < starts.size(); first += at_once) {
    const std::size_t last = std::min(starts.size(), first + at_once);
    for (std::size_t i = first; i < last; ++i) {
      const row& r = rows[i];
      start& s = starts[i];
      s.appdata = std::make_unique<testsupport::temp_dir>("kalvora-appdata");
      const fs::path appdata = s.appdata->path();
      for (const auto& [path, text] : r.files) testsupport::write_file(appdata / path, text);
      // Left by someone who does not share it for writing.
      if (r.files.contains(lock))
        fs::permissions(appdata / lock, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      const fs::path installation = r.unwritable == folder::program ? system_wide.path() : program_.path();
      s.unwritable = std::make_unique<read_only>(r.unwritable == folder::settings  ? settings_folder(*s.appdata)
                                                 : r.unwritable == folder::appdata ? appdata
                                                                                   : installation);
      s.speech = std::make_unique<testsupport::speech_log>();
      s.output = "start-" + std::to_string(i + 1) + ".txt";
      s.program = start_from(installation, *s.appdata, *s.speech, s.output);
    }

    for (std::size_t i = first; i < last; ++i) {
      const row& r = rows[i];
      start& s = starts[i];
      SCOPED_TRACE(r.name);
      EXPECT_TRUE(said(*s.speech, *s.program, r.reached));
      const auto spoken = s.speech->lines();
      const auto reached = std::find(spoken.begin(), spoken.end(), r.reached);
      EXPECT_EQ(std::count(spoken.begin(), spoken.end(), not_saved), r.told ? 1 : 0);
      if (r.told) {
        EXPECT_LT(std::find(spoken.begin(), spoken.end(), not_saved), reached) << "told only after the menu";
      }
      if (*r.output) {
        EXPECT_NE(output_of(s.output).find(r.output), std::string::npos);
      }

      // A lock file the player may only read still keeps a second copy out.
      if (r.files.contains(lock)) {
        testsupport::speech_log second_speech;
        const auto second = start_from(program_.path(), *s.appdata, second_speech, "second.txt");
        bool refused = false;
        EXPECT_TRUE(said(second_speech, *second, [&](const std::string& line) {
          refused = line == "You cannot open the game twice";
          return refused || line == main_menu;
        }, "the refusal"));
        EXPECT_TRUE(refused) << "the second copy started as well";
        EXPECT_TRUE(second->ask_to_end(folders_step_limit)) << "the refused copy did not end";
        EXPECT_EQ(second->how_it_ended(), "exited with status 0");
        if (HasFailure()) show("the second copy", second_speech, "second.txt");
      }
      EXPECT_TRUE(s.program->running()) << s.program->how_it_ended();
      if (HasFailure()) show(r.name, *s.speech, s.output);
    }
    for (std::size_t i = first; i < last; ++i) starts[i].program.reset();
  }
}

// What a start killed at the wrong moment, a disk that was full or an odd
// file leaves behind: the audio configuration that was left empty is
// written whole, the temporary file of a save cut short is removed (and
// no other file), and a pipe in place of the sound pack is refused as a
// folder would be, at once, with its reason.
TEST_F(start_up, the_files_an_earlier_start_left_behind_are_mended_or_refused) {
  testsupport::temp_dir appdata{"kalvora-appdata"};
  const fs::path folder = settings_folder(appdata);
  testsupport::write_file(folder / "settings.dat", returning_player);
  testsupport::write_file(appdata.path() / "alsoft.ini", "");
  testsupport::write_file(folder / ".tmp-Q7zK2a", R"({"name": "half a sav)");
  testsupport::write_file(folder / ".tmp-notes.txt", "the player's own\n");
  {
    testsupport::speech_log speech;
    const auto program = start_from(program_.path(), appdata, speech, "output.txt");
    ASSERT_TRUE(said(speech, *program, main_menu)) << output_of("output.txt");
    EXPECT_EQ(testsupport::read_file(appdata.path() / "alsoft.ini"),
              "[General]\nsources=512\nslots=100000\n\n[decoder]\nhq-mode=true");
    EXPECT_FALSE(fs::exists(folder / ".tmp-Q7zK2a"));
    EXPECT_EQ(testsupport::read_file(folder / ".tmp-notes.txt"), "the player's own\n");
    if (HasFailure()) show("the program", speech, "output.txt");
  }

  const fs::path pack = program_.path() / "sounds.dat";
  fs::rename(pack, program_.path() / "sounds.away");
  ASSERT_EQ(mkfifo(pack.c_str(), 0600), 0);
  testsupport::speech_log speech;
  const auto program = start_from(program_.path(), appdata, speech, "pipe.txt");
  const std::string reason = "sounds.dat: not a regular file";
  EXPECT_TRUE(said(speech, *program, [&](const std::string& line) { return line.find(reason) != std::string::npos; },
                   "why the pack is refused"));
  const auto end = std::chrono::steady_clock::now() + folders_step_limit;
  while (program->running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(program->how_it_ended(), "exited with status 1");
  program->stop();
  fs::remove(pack);
  fs::rename(program_.path() / "sounds.away", pack);
  if (HasFailure()) show("the program with a pipe for a pack", speech, "pipe.txt");
}
