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
#include "tests/support/wait_limit.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr const char* start_handshake_token = "start-handshake-token";
constexpr const char* start_sound_key = "start-sound-key";
// Each step of a start-up may take a while in a sanitizer build.
constexpr milliseconds start_step_limit = testsupport::wait_limit;

const std::string motd(testsupport::local_server::message_of_the_day);
const std::string failure_prefix = "The game cannot start: ";

using e2e::said;
using e2e::without_display;

const std::string error_box_text =
    "A critical error has occurred that prevented the program from continue executing. Please send the "
    "error information you will see after pressing enter to the developers to Identify the cause of the "
    "error and fix it.";

// The program of `folder` started on `display` (through X11, as a
// player's desktop has it) with the game's settings and `changes` over them.
std::unique_ptr<e2e::child_process> start_on_display(const e2e::virtual_display& display, const fs::path& folder,
                                                     const std::string& name, const fs::path& settings,
                                                     const testsupport::speech_log& speech,
                                                     testsupport::local_server& server,
                                                     const e2e::environment& changes) {
  e2e::environment env = e2e::game_settings(settings, speech.path(), server, start_handshake_token, start_sound_key);
  env["DISPLAY"] = display.name();
  env["SDL_VIDEODRIVER"] = "x11";
  for (const auto& [key, value] : changes) env[key] = value;
  return std::make_unique<e2e::child_process>(std::vector<std::string>{(folder / name).string()},
                                              e2e::environment_with(env), folder / "output.txt");
}

// Whether `window` lies whole on the virtual display's screen.
testing::AssertionResult on_the_screen(const e2e::virtual_display& display, const std::string& window) {
  const auto area = e2e::window_geometry(display.name(), window);
  if (!area) return testing::AssertionFailure() << "the window's place cannot be read";
  if (area->x >= 0 && area->y >= 0 && area->x + area->width <= e2e::virtual_display::width &&
      area->y + area->height <= e2e::virtual_display::height)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the window is " << area->width << "x" << area->height << " at " << area->x
                                     << "," << area->y << " on a " << e2e::virtual_display::width << "x"
                                     << e2e::virtual_display::height << " screen";
}

// Answers the box with Enter, as a player would.
testing::AssertionResult answer(const e2e::virtual_display& display, const std::string& box) {
  if (!e2e::focus_window(display.name(), box)) return testing::AssertionFailure() << "the box takes no focus";
  if (!e2e::press_key(display.name(), "Return")) return testing::AssertionFailure() << "no key press";
  return testing::AssertionSuccess();
}

// The program of `folder` started without a display, with the game's
// settings; its output goes to output.txt in `folder`.
std::unique_ptr<e2e::child_process> start_without_display(const fs::path& folder, const fs::path& settings,
                                                          const testsupport::speech_log& speech,
                                                          testsupport::local_server& server) {
  return std::make_unique<e2e::child_process>(
      std::vector<std::string>{(folder / "kalvora").string()},
      without_display(e2e::game_settings(settings, speech.path(), server, start_handshake_token, start_sound_key)),
      folder / "output.txt");
}

bool ends_within(e2e::child_process& program, milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (program.running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(50));
  return !program.running();
}

void show_on_failure(const std::string& title, const testsupport::speech_log& speech, const fs::path& output) {
  std::cout << "--- " << title << " spoke:\n";
  for (const auto& line : speech.lines()) std::cout << line << "\n";
  std::cout << "--- " << title << " output:\n" << testsupport::read_file(output) << "\n";
}

}  // namespace

// The shipped program runs once per settings folder: a copy started on the
// folder of one that runs says so and ends. Closing it there, as a player
// would, leaves the settings of the copy that runs as they were. A copy
// with a folder of its own runs.
TEST(shipped_program, a_second_copy_is_refused_and_leaves_the_first_ones_settings_alone) {
  testsupport::local_server server{start_handshake_token};
  testsupport::temp_dir folder{"kalvora-program"};
  testsupport::temp_dir settings{"kalvora-appdata"};
  const std::string name = "kalvora-once-" + std::to_string(getpid());
  e2e::make_program_folder(folder.path(), start_sound_key, name);
  const fs::path settings_file = settings.path() / "brellworks/kalvora/settings.dat";
  testsupport::write_file(settings_file,
                          R"({"name": "tester", "password": "secret", "savemail": "tester@example.org"})");

  testsupport::speech_log first_speech;
  testsupport::speech_log second_speech;
  auto start = [&](const testsupport::speech_log& speech, const std::string& output) {
    return std::make_unique<e2e::child_process>(
        std::vector<std::string>{(folder.path() / name).string()},
        without_display(e2e::game_settings(settings.path(), speech.path(), server, start_handshake_token, start_sound_key)),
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
  ASSERT_TRUE(second->ask_to_end(testsupport::wait_limit)) << "the refused copy did not end";
  EXPECT_EQ(second->how_it_ended(), "exited with status 0");
  EXPECT_EQ(testsupport::read_file(settings_file), settings_before);
  EXPECT_TRUE(first->running()) << first->how_it_ended();

  // A copy with a settings folder of its own shares nothing with the first
  // and runs beside it.
  testsupport::temp_dir other_settings{"kalvora-appdata"};
  testsupport::speech_log third_speech;
  e2e::child_process third(
      {(folder.path() / name).string()},
      without_display(e2e::game_settings(other_settings.path(), third_speech.path(), server, start_handshake_token, start_sound_key)),
      folder.path() / "third.txt");
  EXPECT_TRUE(said(third_speech, third, motd));
  EXPECT_TRUE(first->running()) << first->how_it_ended();
  if (testing::Test::HasFailure()) {
    show_on_failure("the first copy", first_speech, folder.path() / "first.txt");
    show_on_failure("the second copy", second_speech, folder.path() / "second.txt");
    show_on_failure("the third copy", third_speech, folder.path() / "third.txt");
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
  const std::string name = "kalvora-fails-" + std::to_string(getpid());
  e2e::make_program_folder(folder.path(), start_sound_key, name);
  testsupport::http_server web;  // serves nothing at all
  testsupport::local_server server{start_handshake_token};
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
    const auto started = start_on_display(display, folder.path(), name, settings.path(), speech, server, row.changes);
    e2e::child_process& program = *started;

    const std::string box = e2e::find_window(display.name(), "^Error!$", start_step_limit);
    ASSERT_FALSE(box.empty()) << "no message box; " << program.how_it_ended() << "\n"
                              << testsupport::read_file(folder.path() / "output.txt");
    // Spoken before the box opens (which waits for the player).
    const auto spoken = speech.lines();
    EXPECT_TRUE(std::any_of(spoken.begin(), spoken.end(),
                            [](const std::string& line) { return line.starts_with(failure_prefix); }))
        << "not spoken";
    ASSERT_TRUE(answer(display, box));
    // The launcher's own failures have no report to show after the box.
    EXPECT_TRUE(ends_within(program, start_step_limit));
    EXPECT_EQ(program.how_it_ended(), "exited with status 1");
  }
}

// A failure after the launcher's own checks, in the game's start-up, is
// spoken with its reason; the box says that the error information follows
// and a second box shows it; both boxes fit on a small screen. Enter
// answers each and the program ends with status 1.
TEST(shipped_program, a_failure_in_the_games_start_up_is_spoken_and_its_information_shown) {
  e2e::virtual_display display;
  if (!display.started()) GTEST_SKIP() << "no virtual X display: " << display.error();
  testsupport::temp_dir folder{"kalvora-program"};
  testsupport::settings_dir settings;
  const std::string name = "kalvora";
  e2e::make_program_folder(folder.path(), start_sound_key, name);
  testsupport::local_server server{start_handshake_token};

  struct failing_start {
    const char* name;
    e2e::environment changes;
    bool without_pack;
    std::string reason_end;  // how the spoken reason ends
  };
  const failing_start rows[] = {
      {"no sound pack", {}, true, "No such file or directory"},
      {"a wrong sound key", {{"KALVORA_SOUND_KEY", "not-the-key"}}, false, "wrong sound-pack key, or the pack is damaged"},
      {"no sound key", {{"KALVORA_SOUND_KEY", ""}}, false, "no sound-pack key is set"},
  };
  for (const failing_start& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.without_pack) fs::rename(folder.path() / "sounds.dat", folder.path() / "sounds.away");
    testsupport::speech_log speech;
    const auto started = start_on_display(display, folder.path(), name, settings.path(), speech, server, row.changes);
    e2e::child_process& program = *started;

    const std::string first = e2e::find_window(display.name(), "^Error!$", start_step_limit);
    if (row.without_pack) fs::rename(folder.path() / "sounds.away", folder.path() / "sounds.dat");
    ASSERT_FALSE(first.empty()) << "no message box; " << program.how_it_ended() << "\n"
                                << testsupport::read_file(folder.path() / "output.txt");
    // Spoken before the box opens: the failure and its reason, in one line.
    const auto spoken = speech.lines();
    const auto announced = std::find_if(spoken.begin(), spoken.end(), [](const std::string& line) {
      return line.starts_with(error_box_text);
    });
    ASSERT_NE(announced, spoken.end()) << "the failure is not spoken";
    EXPECT_TRUE(announced->starts_with(error_box_text + " sound pack: ")) << *announced;
    EXPECT_TRUE(announced->ends_with(row.reason_end)) << *announced;
    EXPECT_TRUE(on_the_screen(display, first));
    ASSERT_TRUE(answer(display, first));

    const std::string information = e2e::find_window(display.name(), "^Error information$", start_step_limit);
    ASSERT_FALSE(information.empty()) << "no box with the error information; " << program.how_it_ended();
    EXPECT_TRUE(on_the_screen(display, information));
    ASSERT_TRUE(answer(display, information));
    EXPECT_TRUE(ends_within(program, start_step_limit));
    EXPECT_EQ(program.how_it_ended(), "exited with status 1");
    if (testing::Test::HasFailure()) show_on_failure(row.name, speech, folder.path() / "output.txt");
  }
}

// A desktop that logs out while the error boxes wait for an answer asks
// the program to end (SIGTERM), and it ends there and then, with the
// failure's status.
TEST(shipped_program, a_failure_whose_boxes_are_up_ends_on_sigterm) {
  e2e::virtual_display display;
  if (!display.started()) GTEST_SKIP() << "no virtual X display: " << display.error();
  testsupport::temp_dir folder{"kalvora-program"};
  testsupport::settings_dir settings;
  e2e::make_program_folder(folder.path(), start_sound_key);
  testsupport::local_server server{start_handshake_token};
  testsupport::speech_log speech;
  const auto program = start_on_display(display, folder.path(), "kalvora", settings.path(), speech, server,
                                        {{"KALVORA_SOUND_KEY", "not-the-key"}});
  ASSERT_FALSE(e2e::find_window(display.name(), "^Error!$", start_step_limit).empty())
      << "no message box; " << program->how_it_ended();
  EXPECT_TRUE(program->ask_to_end(start_step_limit)) << "the program waits for its box";
  EXPECT_EQ(program->how_it_ended(), "exited with status 1");
  if (testing::Test::HasFailure()) show_on_failure("the program", speech, folder.path() / "output.txt");
}

// On a machine without a sound device the player is told so once, aloud
// and in one line of output, and the program goes on to its message of the
// day; the output holds nothing else: neither the sound libraries' own
// account of the devices they tried nor a line for each sound.
TEST(shipped_program, without_a_sound_device_says_so_once_and_prints_nothing_else) {
  testsupport::local_server server{start_handshake_token};
  testsupport::temp_dir folder{"kalvora-program"};
  testsupport::settings_dir settings;
  e2e::make_program_folder(folder.path(), start_sound_key);
  // ALSA only, its default device on a card no machine has.
  const fs::path alsa_conf = folder.path() / "asound.conf";
  testsupport::write_file(alsa_conf, "pcm.!default {\n  type hw\n  card 99\n}\n");
  testsupport::speech_log speech;
  e2e::environment changes = e2e::game_settings(settings.path(), speech.path(), server, start_handshake_token, start_sound_key);
  changes["ALSOFT_DRIVERS"] = "alsa";
  changes["ALSA_CONFIG_PATH"] = alsa_conf.string();
  e2e::environment env = without_display(changes);
  env.erase("ALSOFT_LOGLEVEL");
  const fs::path output = folder.path() / "output.txt";
  e2e::child_process program({(folder.path() / "kalvora").string()}, env, output);

  // By the message of the day the sounds of the start-up have been asked for.
  ASSERT_TRUE(said(speech, program, motd));
  const std::string told = "No sound device could be opened. The game runs without sound.";
  const auto spoken = speech.lines();
  EXPECT_EQ(std::count(spoken.begin(), spoken.end(), told), 1);
  EXPECT_EQ(testsupport::read_file(output), told + "\n");
  if (testing::Test::HasFailure()) show_on_failure("the program", speech, output);
}

// With no display at all, and no video driver asked for, SDL would fall
// back to one without screen or keyboard and the game would wait for ever
// for a key. It stops at once instead, says why aloud and on its output,
// and ends with status 1.
TEST(shipped_program, without_a_display_the_start_fails_and_says_why) {
  testsupport::temp_dir folder{"kalvora-program"};
  testsupport::settings_dir settings;
  e2e::make_program_folder(folder.path(), start_sound_key);
  testsupport::local_server server{start_handshake_token};
  testsupport::speech_log speech;
  e2e::environment env =
      e2e::environment_with(e2e::game_settings(settings.path(), speech.path(), server, start_handshake_token, start_sound_key));
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) env.erase(name);
  const fs::path output = folder.path() / "output.txt";
  e2e::child_process program({(folder.path() / "kalvora").string()}, env, output);

  EXPECT_TRUE(ends_within(program, start_step_limit)) << "the program still waits";
  EXPECT_EQ(program.how_it_ended(), "exited with status 1");
  EXPECT_TRUE(said(speech, program,
                   [](const std::string& line) {
                     return line.starts_with(error_box_text) && line.find("no display") != std::string::npos;
                   },
                   "the failure and that there is no display"));
  EXPECT_NE(testsupport::read_file(output).find("there is no display to open the game window on"), std::string::npos);
  if (testing::Test::HasFailure()) show_on_failure("the program", speech, output);
}

// scripts/run on a machine where no web site is configured starts the
// local server and the client against it, and says that it does. Its
// install and build steps are the machine's, not under test here: they are
// left out, the programs taken from this build.
TEST(run_script, with_nothing_configured_runs_the_local_mode_and_says_so) {
  testsupport::temp_dir tree{"kalvora-checkout"};
  fs::create_directories(tree.path() / "scripts");
  for (const char* script : {"run", "keys_readme"})
    fs::copy_file(fs::path(KALVORA_SOURCE_DIR) / "scripts" / script, tree.path() / "scripts" / script);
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
  // The readme the client offers at the first start holds the key
  // reference, as lines to be listened to.
  EXPECT_NE(testsupport::read_file(tree.path() / "build/local/readme.txt").find("\nF2: the ping.\n"), std::string::npos);
  if (testing::Test::HasFailure()) show_on_failure("scripts/run", speech, output);
}

// What an update leaves behind is gone once the program is up: the
// previous program, and each module file's leftover (its name and ".1")
// in the program's folder and in "_internal". Files that are no leftover
// stay.
TEST(shipped_program, the_start_removes_what_an_update_left_behind) {
  testsupport::local_server server{start_handshake_token};
  testsupport::temp_dir folder{"kalvora-program"};
  testsupport::settings_dir settings;
  e2e::make_program_folder(folder.path(), start_sound_key);
  auto module = [](const std::string& name) { return name + "." KALVORA_PLATFORM_TAG ".so"; };
  const std::vector<std::string> leftovers = {"kalvora1", module("net") + ".1", "_internal/" + module("net") + ".1",
                                              "_internal/" + module("menu") + ".1", module("audio") + ".1"};
  const std::vector<std::string> kept = {"_internal/" + module("net") + ".2", "_internal/notes.1", "kalvora2",
                                         module("net") + ".1.1", "net.1", module("menu")};
  for (const auto& name : leftovers) testsupport::write_file(folder.path() / name, "old");
  for (const auto& name : kept) testsupport::write_file(folder.path() / name, "mine");
  testsupport::speech_log speech;
  const auto program = start_without_display(folder.path(), settings.path(), speech, server);

  // By the message of the day the start-up is long past its clearing.
  ASSERT_TRUE(said(speech, *program, motd));
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(folder.path() / name)) << name;
  for (const auto& name : kept) EXPECT_EQ(testsupport::read_file(folder.path() / name), "mine") << name;
  if (testing::Test::HasFailure()) show_on_failure("the program", speech, folder.path() / "output.txt");
}

// A player whose screen reader keeps per-user settings in the settings
// folder finds the game's key map installed there once the program is up.
TEST(shipped_program, the_start_installs_the_screen_readers_key_map) {
  testsupport::local_server server{start_handshake_token};
  testsupport::temp_dir folder{"kalvora-program"};
  testsupport::settings_dir settings;
  e2e::make_program_folder(folder.path(), start_sound_key);
  testsupport::write_file(folder.path() / "kalvora.jkm", "the game's key map");
  const fs::path language = settings.path() / "Freedom Scientific" / "JAWS" / "2024" / "Settings" / "enu";
  fs::create_directories(language);
  testsupport::speech_log speech;
  const auto program = start_without_display(folder.path(), settings.path(), speech, server);

  // By the message of the day the start-up is long past the key map.
  ASSERT_TRUE(said(speech, *program, motd));
  EXPECT_EQ(testsupport::read_file(language / "kalvora.jkm"), "the game's key map");
  if (testing::Test::HasFailure()) show_on_failure("the program", speech, folder.path() / "output.txt");
}
