// How the real program starts, as a player meets it: a second copy on the
// same settings is refused, a start-up that fails says why aloud and on
// screen, and scripts/run with nothing configured still gives a game.
#include <gtest/gtest.h>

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

#include "tests/e2e/desktop.h"
#include "tests/e2e/program_folder.h"
#include "tests/support/http_server.h"
#include "tests/support/local_server.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr const char* handshake_token = "start-handshake-token";
constexpr const char* sound_key = "start-sound-key";
// Each step of a start-up may take a while in a sanitizer build.
constexpr milliseconds step_limit{30000};

const std::string motd(testsupport::local_server::message_of_the_day);
const std::string failure_prefix = "The game cannot start: ";

// The environment of a program with no window system at all: SDL's dummy
// drivers, no display for a message box to open on.
e2e::environment without_display(e2e::environment changes) {
  changes.insert({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "null"}});
  e2e::environment env = e2e::environment_with(changes);
  env.erase("DISPLAY");
  env.erase("WAYLAND_DISPLAY");
  return env;
}

// Waits until the program has said a line that `match` accepts; gives up
// early once it has ended.
testing::AssertionResult said(const testsupport::speech_log& speech, e2e::child_process& program,
                              const std::function<bool(const std::string&)>& match, const std::string& what) {
  const auto end = std::chrono::steady_clock::now() + step_limit;
  for (;;) {
    // The lines are read before the check, so a line said just before the
    // end is still found.
    const bool ran = program.running();
    for (const auto& line : speech.lines())
      if (match(line)) return testing::AssertionSuccess();
    if (!ran) return testing::AssertionFailure() << "the program " << program.how_it_ended() << " before saying " << what;
    if (std::chrono::steady_clock::now() >= end) return testing::AssertionFailure() << "never said " << what;
    std::this_thread::sleep_for(milliseconds(50));
  }
}

testing::AssertionResult said(const testsupport::speech_log& speech, e2e::child_process& program,
                              const std::string& line) {
  return said(speech, program, [&](const std::string& l) { return l == line; }, '"' + line + '"');
}

void show_on_failure(const std::string& title, const testsupport::speech_log& speech, const fs::path& output) {
  std::cout << "--- " << title << " spoke:\n";
  for (const auto& line : speech.lines()) std::cout << line << "\n";
  std::cout << "--- " << title << " output:\n" << testsupport::read_file(output) << "\n";
}

}  // namespace

// The shipped program runs once per player: a copy started while another
// runs says so and ends. Closing it there, as a player would, leaves the
// settings of the copy that runs as they were.
TEST(shipped_program, a_second_copy_is_refused_and_leaves_the_first_ones_settings_alone) {
  testsupport::local_server server{handshake_token};
  testsupport::temp_dir folder{"kalvora-program"};
  testsupport::temp_dir settings{"kalvora-appdata"};
  // Named for this test alone: the check goes by the program's name, and
  // another copy of the game on this machine must not take part.
  const std::string name = "kalvora-once-" + std::to_string(getpid());
  e2e::make_program_folder(folder.path(), sound_key, name);
  const fs::path settings_file = settings.path() / "brellworks/kalvora/settings.dat";
  testsupport::write_file(settings_file,
                          R"({"name": "tester", "password": "secret", "savemail": "tester@example.org"})");

  testsupport::speech_log first_speech;
  testsupport::speech_log second_speech;
  auto start = [&](const testsupport::speech_log& speech, const std::string& output) {
    return std::make_unique<e2e::child_process>(
        std::vector<std::string>{(folder.path() / name).string()},
        without_display(e2e::game_settings(settings.path(), speech.path(), server, handshake_token, sound_key)),
        folder.path() / output);
  };

  // The first copy waits in the message of the day: past every start-up
  // check, its settings read.
  auto first = start(first_speech, "first.txt");
  ASSERT_TRUE(said(first_speech, *first, motd));
  const std::string settings_before = testsupport::read_file(settings_file);

  auto second = start(second_speech, "second.txt");
  bool refused = false;
  ASSERT_TRUE(said(second_speech, *second, [&](const std::string& line) {
    refused = line == "You cannot open the game twice";
    return refused || line == motd;
  }, "the refusal")) << testsupport::read_file(folder.path() / "second.txt");
  EXPECT_TRUE(refused) << "the second copy started as well";

  // The player closes the refused copy's window.
  ASSERT_TRUE(second->ask_to_end(milliseconds(10000))) << "the refused copy did not end";
  EXPECT_EQ(second->how_it_ended(), "exited with status 0");
  EXPECT_EQ(testsupport::read_file(settings_file), settings_before);
  EXPECT_TRUE(first->running()) << first->how_it_ended();
  if (testing::Test::HasFailure()) {
    show_on_failure("the first copy", first_speech, folder.path() / "first.txt");
    show_on_failure("the second copy", second_speech, folder.path() / "second.txt");
  }
}

// A start-up that fails before the game is up is spoken for a player who
// cannot see the screen, and shown in a message box for one who can; the
// box is answered with Enter and the program ends with status 1.
TEST(shipped_program, every_start_up_failure_is_spoken_and_shown) {
  e2e::virtual_display display;
  if (!display.started()) GTEST_SKIP() << "no virtual X display: " << display.error();
  testsupport::temp_dir folder{"kalvora-program"};
  testsupport::settings_dir settings;
  // A name of its own: a copy of the game running elsewhere on the machine
  // must not turn these failures into the refusal of a second copy.
  const std::string name = "kalvora-fails-" + std::to_string(getpid());
  e2e::make_program_folder(folder.path(), sound_key, name);
  testsupport::http_server web;  // serves nothing at all
  testsupport::local_server server{handshake_token};
  const std::string no_digest(64, '0');

  struct failing_start {
    const char* name;
    e2e::environment changes;
  };
  const failing_start rows[] = {
      {"no web site", {{"KALVORA_WEB", ""}}},
      {"no address file on the web site", {{"KALVORA_WEB", web.base_url()}}},
      {"no handshake token", {{"KALVORA_HANDSHAKE_TOKEN", ""}}},
      {"a library that cannot be fetched",
       {{"KALVORA_DOWNLOAD", web.base_url() + "/libraries"},
        {"KALVORA_DOWNLOAD_SHA256_1", no_digest},
        {"KALVORA_DOWNLOAD_SHA256_2", no_digest}}},
  };
  for (const failing_start& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::speech_log speech;
    e2e::environment changes = e2e::game_settings(settings.path(), speech.path(), server, handshake_token, sound_key);
    changes["DISPLAY"] = display.name();
    changes["SDL_VIDEODRIVER"] = "x11";
    for (const auto& [key, value] : row.changes) changes[key] = value;
    e2e::child_process program({(folder.path() / name).string()}, e2e::environment_with(changes),
                               folder.path() / "output.txt");

    const std::string box = e2e::find_window(display.name(), "^Error!$", step_limit);
    ASSERT_FALSE(box.empty()) << "no message box; " << program.how_it_ended() << "\n"
                              << testsupport::read_file(folder.path() / "output.txt");
    // Spoken before the box opens (which waits for the player).
    const auto spoken = speech.lines();
    EXPECT_TRUE(std::any_of(spoken.begin(), spoken.end(),
                            [](const std::string& line) { return line.starts_with(failure_prefix); }))
        << "not spoken";
    ASSERT_TRUE(e2e::focus_window(display.name(), box));
    ASSERT_TRUE(e2e::press_key(display.name(), "Return"));
    const auto end = std::chrono::steady_clock::now() + step_limit;
    while (program.running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(program.how_it_ended(), "exited with status 1");
  }
}

// scripts/run on a machine where no web site is configured starts the
// local server and the client against it, and says that it does. Its
// install and build steps are the machine's, not under test here: they are
// left out, the programs taken from this build.
TEST(run_script, with_nothing_configured_runs_the_local_mode_and_says_so) {
  testsupport::temp_dir tree{"kalvora-checkout"};
  fs::create_directories(tree.path() / "scripts");
  fs::copy_file(fs::path(KALVORA_SOURCE_DIR) / "scripts/run", tree.path() / "scripts/run");
  fs::create_directories(tree.path() / "docs");
  fs::copy_file(fs::path(KALVORA_SOURCE_DIR) / "docs/keys.md", tree.path() / "docs/keys.md");
  for (const char* step : {"install-deps", "build"}) {
    testsupport::write_file(tree.path() / "scripts" / step, "#!/bin/sh\nexit 0\n");
    fs::permissions(tree.path() / "scripts" / step, fs::perms::owner_all, fs::perm_options::add);
  }
  const fs::path built = e2e::built_program().parent_path();
  const fs::path bin = tree.path() / "build/bin";
  fs::create_directories(bin);
  fs::create_symlink(e2e::built_program(), bin / "kalvora");
  fs::create_symlink(KALVORA_LOCAL_SERVER, bin / "kalvora_local_server");
  fs::create_symlink(KALVORA_SOUNDPACK, bin / "soundpack");
  for (const auto& entry : fs::directory_iterator(built)) {
    if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), bin / entry.path().filename());
  }

  testsupport::speech_log speech;
  e2e::environment env = without_display({{"KALVORA_SPEECH_LOG", speech.path()}});
  env.erase("KALVORA_WEB");
  const fs::path output = tree.path() / "output.txt";
  e2e::child_process run({"bash", (tree.path() / "scripts/run").string()}, env, output);

  EXPECT_TRUE(said(speech, run, motd));
  EXPECT_NE(testsupport::read_file(output).find(
                "scripts/run: no web site is configured (KALVORA_WEB), so the client runs in the local mode"),
            std::string::npos);
  // The readme the client offers at the first start holds the key reference.
  EXPECT_NE(testsupport::read_file(tree.path() / "build/local/readme.txt").find("| `F2` | the ping |"), std::string::npos);
  if (testing::Test::HasFailure()) show_on_failure("scripts/run", speech, output);
}
