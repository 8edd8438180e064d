// Start-up with something other than a readable file of a sensible size
// where the program reads one: a pipe (whose open would wait for a writer),
// a link to /dev/zero (endless), a sparse file of 2 GB, a folder. For each
// file the program reads at start (the rules, the privacy policy, the
// readme, the audio configuration, the settings, the saved buffers and
// their journal, a language file) the game reaches its menu or ends with
// its reason spoken, in a few seconds and without filling memory, and the
// thing found is still there afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/util/buffer.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/program_folder.h"
#include "tests/support/cores.h"
#include "tests/support/local_server.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr const char* hostile_handshake_token = "hostile-handshake-token";
constexpr const char* hostile_sound_key = "hostile-sound-key";
// A start takes about five seconds (its opening sounds) in the normal
// build; a row that needs many times longer waits on its file.
constexpr milliseconds hostile_row_limit = testsupport::scaled(milliseconds(60000));
// The peak memory a start may reach: a start takes well under half of it,
// a file read whole in the wrong place far more.
constexpr long hostile_memory_limit_kb = 250 * 1024;
constexpr std::uintmax_t sparse_size = 2ull << 30;

const std::string hostile_main_menu = "Main menu";
const std::string hostile_first_question = "Be kind to other players.";
const std::string critical_error = "A critical error has occurred";

enum class hostile_kind { pipe, endless_device, sparse, folder };
const char* kind_name(hostile_kind k) {
  switch (k) {
    case hostile_kind::pipe: return "a pipe";
    case hostile_kind::endless_device: return "a link to /dev/zero";
    case hostile_kind::sparse: return "a sparse file of 2 GB";
    case hostile_kind::folder: return "a folder";
  }
  return "";
}

// Puts the hostile thing at `path`, in place of whatever was there.
void put_hostile(const fs::path& path, hostile_kind kind) {
  fs::remove(path);
  fs::create_directories(path.parent_path());
  switch (kind) {
    case hostile_kind::pipe:
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      break;
    case hostile_kind::endless_device:
      fs::create_symlink("/dev/zero", path);
      break;
    case hostile_kind::sparse: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(ftruncate(fd, static_cast<off_t>(sparse_size)), 0);
      ::close(fd);
      break;
    }
    case hostile_kind::folder:
      fs::create_directories(path / "inside");
      break;
  }
}

// Whether the hostile thing is still at `path` as it was put there.
bool still_there(const fs::path& path, hostile_kind kind) {
  std::error_code ec;
  const fs::file_status s = fs::symlink_status(path, ec);
  switch (kind) {
    case hostile_kind::pipe: return s.type() == fs::file_type::fifo;
    case hostile_kind::endless_device: return s.type() == fs::file_type::symlink && fs::read_symlink(path, ec) == "/dev/zero";
    case hostile_kind::sparse: return s.type() == fs::file_type::regular && fs::file_size(path, ec) == sparse_size;
    case hostile_kind::folder: return s.type() == fs::file_type::directory && fs::exists(path / "inside", ec);
  }
  return false;
}

enum class hostile_place { program, appdata };
enum class hostile_outcome { main_menu, first_question, critical_error, readme_refused };

struct hostile_file {
  const char* name;
  hostile_place place;
  const char* path;  // under the program folder or the application-data folder
  const char* settings;
  hostile_outcome outcome;
  // Where a sparse file that could not be used is kept ("" where it was).
  const char* kept_as;
  // A file of the player's that must come out as it went in ("" none).
  const char* unchanged;
};

const std::string returning = R"({"rules3": 1, "privacy": 1, "tutorial": 1, "buffersave": 1})";

class hostile_start : public testing::Test {
 protected:
  hostile_start() {
    e2e::make_program_folder(program_.path(), hostile_sound_key);
    // No message of the day: nothing waits for a key before the first menu.
    server_.web().serve("/kalvora/web_message.txt", "", 404);
  }

  testsupport::temp_dir program_{"kalvora-program"};
  testsupport::temp_dir outputs_{"kalvora-output"};
  testsupport::local_server server_{hostile_handshake_token};
};

}  // namespace

TEST_F(hostile_start, a_file_that_is_no_sensible_file_never_hangs_the_start_nor_fills_memory) {
  // A returning player's settings and saved buffers (with their journal),
  // as a start and a clean exit leave them.
  testsupport::temp_dir saved{"kalvora-appdata"};
  {
    testsupport::write_file(saved.path() / "brellworks/kalvora/settings.dat", returning);
    testsupport::speech_log speech;
    e2e::child_process earlier(
        {(program_.path() / "kalvora").string()},
        e2e::without_display(e2e::game_settings(saved.path(), speech.path(), server_, hostile_handshake_token, hostile_sound_key)),
        outputs_.path() / "earlier.txt");
    ASSERT_TRUE(e2e::said(speech, earlier, hostile_main_menu)) << testsupport::read_file(outputs_.path() / "earlier.txt");
    ASSERT_TRUE(earlier.ask_to_end(testsupport::wait_limit));
  }
  // Saved buffers as a session that heard something leaves them: only a
  // file that is there has its journal read.
  testsupport::write_file(saved.path() / "brellworks/kalvora/buffers2.dat",
                          buffers_encode({message_buffer{"items", std::nullopt, {"a key was found"}, 0, 0}}));
  const std::string first_start = R"({"rules3": 0, "privacy": 0, "tutorial": 1})";
  const std::string privacy_due = R"({"rules3": 1, "privacy": 0, "tutorial": 1})";
  const std::string readme_due = R"({"rules3": 1, "privacy": 1, "tutorial": 0})";
  const hostile_file files[] = {
      {"rules.txt", hostile_place::program, "rules.txt", first_start.c_str(), hostile_outcome::critical_error, "", ""},
      {"privacy.txt", hostile_place::program, "privacy.txt", privacy_due.c_str(), hostile_outcome::critical_error, "", ""},
      {"readme.txt", hostile_place::program, "readme.txt", readme_due.c_str(), hostile_outcome::readme_refused, "", ""},
      {"alsoft.ini", hostile_place::appdata, "alsoft.ini", returning.c_str(), hostile_outcome::main_menu, "", ""},
      {"the settings", hostile_place::appdata, "brellworks/kalvora/settings.dat", nullptr,
       hostile_outcome::first_question, "brellworks/kalvora/settings.dat.corrupt", ""},
      {"the saved buffers", hostile_place::appdata, "brellworks/kalvora/buffers2.dat", returning.c_str(),
       hostile_outcome::main_menu, "", ""},
      {"the buffers' journal", hostile_place::appdata, "brellworks/kalvora/buffers2.dat.journal", returning.c_str(),
       hostile_outcome::main_menu, "", "brellworks/kalvora/buffers2.dat"},
      {"a language file", hostile_place::program, "lang/xx.lng", returning.c_str(), hostile_outcome::main_menu, "", ""},
  };
  const hostile_kind kinds[] = {hostile_kind::pipe, hostile_kind::endless_device, hostile_kind::sparse, hostile_kind::folder};

  struct row {
    const hostile_file* file = nullptr;
    hostile_kind kind = hostile_kind::pipe;
    std::unique_ptr<testsupport::temp_dir> program;
    std::unique_ptr<testsupport::temp_dir> appdata;
    std::unique_ptr<e2e::virtual_display> display;
    std::unique_ptr<testsupport::speech_log> speech;
    std::unique_ptr<e2e::child_process> client;
    std::string output;
    std::string before;  // the unchanged file's content
    long peak_kb = 0;
  };
  std::vector<row> rows;
  for (const hostile_file& f : files)
    for (hostile_kind k : kinds) {
      row& r = rows.emplace_back();
      r.file = &f;
      r.kind = k;
    }

  // A few at a time, no more than the machine has cores for (CTest counts
  // this test as 8, tests/e2e/CMakeLists.txt): each start waits seconds
  // on its opening sounds.
  const std::size_t at_once = testsupport::programs_at_once(8);
  for (std::size_t first = 0; first < rows.size(); first += at_once) {
    const std::size_t last = std::min(rows.size(), first + at_once);
    for (std::size_t i = first; i < last; ++i) {
      row& r = rows[i];
      SCOPED_TRACE(std::string(r.file->name) + " as " + kind_name(r.kind));
      r.program = std::make_unique<testsupport::temp_dir>("kalvora-program");
      fs::copy(program_.path(), r.program->path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      r.appdata = std::make_unique<testsupport::temp_dir>("kalvora-appdata");
      fs::copy(saved.path(), r.appdata->path(), fs::copy_options::recursive);
      if (r.file->settings) testsupport::write_file(r.appdata->path() / "brellworks/kalvora/settings.dat", r.file->settings);
      const fs::path base = r.file->place == hostile_place::program ? r.program->path() : r.appdata->path();
      ASSERT_NO_FATAL_FAILURE(put_hostile(base / r.file->path, r.kind));
      if (*r.file->unchanged) r.before = testsupport::read_file(r.appdata->path() / r.file->unchanged);
      r.speech = std::make_unique<testsupport::speech_log>();
      r.output = "row-" + std::to_string(i) + ".txt";
      e2e::environment env =
          e2e::game_settings(r.appdata->path(), r.speech->path(), server_, hostile_handshake_token, hostile_sound_key);
      if (r.file->outcome == hostile_outcome::readme_refused) {
        // The readme is read only when the player asks for it: keys are
        // pressed, on a display of the row's own.
        r.display = std::make_unique<e2e::virtual_display>();
        ASSERT_TRUE(r.display->started()) << r.display->error();
        env["DISPLAY"] = r.display->name();
        env["SDL_VIDEODRIVER"] = "x11";
        r.client = std::make_unique<e2e::child_process>(std::vector<std::string>{(r.program->path() / "kalvora").string()},
                                                        e2e::environment_with(env), outputs_.path() / r.output);
      } else {
        r.client = std::make_unique<e2e::child_process>(std::vector<std::string>{(r.program->path() / "kalvora").string()},
                                                        e2e::without_display(env), outputs_.path() / r.output);
      }
    }
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t i = first; i < last; ++i) {
      row& r = rows[i];
      SCOPED_TRACE(std::string(r.file->name) + " as " + kind_name(r.kind));
      const auto left = [&] {
        return std::max(milliseconds(0), hostile_row_limit - std::chrono::duration_cast<milliseconds>(
                                                                 std::chrono::steady_clock::now() - started));
      };
      // Waits for a line, noting the peak memory while it waits.
      const auto reached = [&](const std::function<bool(const std::string&)>& match, const std::string& what) {
        return e2e::said(*r.speech, *r.client, match, what, left(), [&] {
          if (r.client->running()) r.peak_kb = std::max(r.peak_kb, e2e::process_memory_kb(r.client->pid(), "VmHWM"));
        });
      };
      const auto line_is = [](const std::string& expected) {
        return [expected](const std::string& line) { return line == expected; };
      };
      const auto press = [&](const std::string& key) {
        const std::string window = e2e::find_window(r.display->name(), "^Kalvora ", left());
        return !window.empty() && e2e::focus_window(r.display->name(), window) && e2e::press_key(r.display->name(), key);
      };
      switch (r.file->outcome) {
        case hostile_outcome::main_menu:
          EXPECT_TRUE(reached(line_is(hostile_main_menu), "the main menu"));
          break;
        case hostile_outcome::first_question:
          EXPECT_TRUE(reached(line_is(hostile_first_question), "the rules"));
          break;
        case hostile_outcome::critical_error:
          EXPECT_TRUE(reached([&](const std::string& line) {
            return line.starts_with(critical_error) && line.find(r.file->path) != std::string::npos;
          }, "why the start ended"));
          break;
        case hostile_outcome::readme_refused: {
          const std::string question = "this is the first time you are playing this game, do you want to view the readme?";
          const std::string yes = "Yes, show me the readme, I want to read.";
          const std::string refused = "The readme file could not be found.";
          ASSERT_TRUE(reached(line_is(question), "the readme question"));
          // The window's first drawing may swallow the first key.
          for (int n = 0; n < 3 && !r.speech->wait_for(yes, testsupport::scaled(milliseconds(2000))); ++n) press("Down");
          EXPECT_TRUE(press("Return"));
          EXPECT_TRUE(reached(line_is(refused), "why the readme is not shown"));
          break;
        }
      }
      if (r.client->running()) {
        r.peak_kb = std::max(r.peak_kb, e2e::process_memory_kb(r.client->pid(), "VmHWM"));
        EXPECT_TRUE(r.client->ask_to_end(testsupport::wait_limit)) << "it does not end when asked";
      }
      EXPECT_LT(r.peak_kb, hostile_memory_limit_kb) << "peak memory, kB";
      r.client->stop();

      // Nothing of what was there is lost: a file or a folder (which may
      // hold files) is still there, or kept aside; a pipe or a link to a
      // device holds nothing to lose.
      const fs::path base = r.file->place == hostile_place::program ? r.program->path() : r.appdata->path();
      const bool aside = r.kind == hostile_kind::sparse && *r.file->kept_as;
      if (r.kind == hostile_kind::sparse || r.kind == hostile_kind::folder) {
        EXPECT_TRUE(still_there(base / (aside ? r.file->kept_as : r.file->path), r.kind));
      }
      if (*r.file->unchanged) {
        EXPECT_EQ(testsupport::read_file(r.appdata->path() / r.file->unchanged), r.before);
      }
      if (HasFailure()) {
        std::cout << "--- " << r.file->name << " as " << kind_name(r.kind) << " spoke:\n";
        for (const auto& line : r.speech->lines()) std::cout << line << "\n";
        std::cout << "--- output:\n" << testsupport::read_file(outputs_.path() / r.output) << "\n";
      }
    }
    for (std::size_t i = first; i < last; ++i) {
      rows[i].client.reset();
      rows[i].display.reset();
      rows[i].program.reset();
      rows[i].appdata.reset();
    }
  }
}
