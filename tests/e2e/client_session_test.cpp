// The real program, end to end: started from a program folder of its own
// on a virtual X display, against the local game server and web site, and
// driven by key presses that X delivers to its window like a keyboard's.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "tests/e2e/desktop.h"
#include "tests/e2e/program_folder.h"
#include "tests/support/local_server.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr const char* handshake_token = "e2e-handshake-token";
constexpr const char* match_token = "e2e-match-token";
constexpr const char* sound_key = "e2e-sound-key";
constexpr const char* game_window_title = "^Kalvora ";

// Each step of a start-up may take a while in a sanitizer build.
constexpr milliseconds step_limit{30000};

class client_session : public testing::Test {
 protected:
  void SetUp() override {
    if (!display.started()) GTEST_SKIP() << "no virtual X display: " << display.error();
    e2e::make_program_folder(folder.path(), sound_key);
    // The account, as the account screen would have stored it; the
    // password still in clear, as a store from before protection holds it.
    testsupport::write_file(settings.path() / "brellworks/kalvora/settings.dat",
                            R"({"name": "tester", "password": "secret", "savemail": "tester@example.org"})");
  }

  void TearDown() override {
    if (!HasFailure()) return;
    std::cout << "--- spoken:\n";
    for (const auto& line : speech.lines()) std::cout << line << "\n";
    std::cout << "--- program output (" << (client ? client->how_it_ended() : "not started") << "):\n"
              << testsupport::read_file(folder / "output.txt") << "\n";
  }

  void start_program() {
    e2e::environment changes = e2e::game_settings(settings.path(), speech.path(), server, handshake_token, sound_key);
    changes["DISPLAY"] = display.name();
    changes["SDL_VIDEODRIVER"] = "x11";
    changes["KALVORA_MATCH_TOKEN"] = match_token;
    client.emplace(std::vector<std::string>{(folder / "kalvora").string()}, e2e::environment_with(changes),
                   folder / "output.txt");
  }

  // Waits until the program has said `line`; gives up early when it ended.
  testing::AssertionResult spoken(const std::string& line) {
    const auto end = std::chrono::steady_clock::now() + step_limit;
    while (std::chrono::steady_clock::now() < end) {
      if (speech.wait_for(line, milliseconds(200))) return testing::AssertionSuccess();
      if (!client->running()) return testing::AssertionFailure() << "the program " << client->how_it_ended() << " before saying \"" << line << "\"";
    }
    return testing::AssertionFailure() << "never said \"" << line << "\"";
  }

  // Presses a key in the game window. The window is looked up each time:
  // its first drawing may replace it with a new one.
  testing::AssertionResult press(const std::string& key) {
    const std::string window = e2e::find_window(display.name(), game_window_title, step_limit);
    if (window.empty()) return testing::AssertionFailure() << "no game window (" << client->how_it_ended() << ")";
    if (!e2e::focus_window(display.name(), window)) return testing::AssertionFailure() << "the game window takes no focus";
    if (e2e::press_key(display.name(), key)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "xdotool could not press " << key;
  }

  // The first key of a run: pressed again while `answer` does not come.
  // The window's first drawing replaces it with a new one (SDL's
  // accelerated window surface), and a key pressed in that moment reaches
  // no window at all.
  testing::AssertionResult press_until_answered(const std::string& key, const std::string& answer) {
    constexpr int attempts = 3;
    for (int i = 0; i < attempts; ++i) {
      if (auto pressed = press(key); !pressed) return pressed;
      if (speech.wait_for(answer, milliseconds(3000))) return testing::AssertionSuccess();
    }
    return spoken(answer);
  }

  std::optional<testsupport::received_packet> request(const std::string& text) {
    return server.game().wait_for(0, text, step_limit);
  }
  std::optional<testsupport::received_packet> request_starting(const std::string& prefix) {
    return server.game().wait_for_prefix(0, prefix, step_limit);
  }

  e2e::virtual_display display;
  testsupport::temp_dir folder{"kalvora-program"};
  testsupport::temp_dir settings{"kalvora-appdata"};
  testsupport::speech_log speech;
  testsupport::local_server server{handshake_token};
  std::optional<e2e::child_process> client;
};

TEST_F(client_session, first_start_login_match_and_leaving) {
  start_program();
  ASSERT_TRUE(client->started());
  // The message of the day comes first, as a dialog; the opening slogan
  // follows it.
  ASSERT_TRUE(spoken(std::string(testsupport::local_server::message_of_the_day)));
  ASSERT_TRUE(press_until_answered("Return", "Listen closely, strike first."));

  // First start: the rules and the privacy policy are accepted (their
  // accepting entry is the last one), the readme is declined.
  ASSERT_TRUE(spoken("Be kind to other players."));
  ASSERT_TRUE(press("End"));
  ASSERT_TRUE(spoken("I have read and accept the above rules."));
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("You accepted the rules. Welcome to the game."));
  ASSERT_TRUE(spoken("Nothing leaves this computer."));
  ASSERT_TRUE(press("End"));
  ASSERT_TRUE(spoken("I have read and accept the privacy policy above."));
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("this is the first time you are playing this game, do you want to view the readme?"));
  ASSERT_TRUE(press("End"));
  ASSERT_TRUE(spoken("No, Thanks."));
  ASSERT_TRUE(press("Return"));

  // The main menu opens on "Log in".
  ASSERT_TRUE(spoken("Main menu"));
  ASSERT_TRUE(spoken("Log in"));
  ASSERT_TRUE(press("Return"));

  // The handshake, then the login request, first on the connection.
  ASSERT_TRUE(request_starting("login tester secret tester@example.org "));
  const auto sent = server.game().packets();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].channel, 0);
  EXPECT_EQ(sent[0].data, handshake_token);
  EXPECT_EQ(sent[1].data.rfind("login tester secret tester@example.org ", 0), 0u);

  // "loggedin" enters the match at the position the server gave before it.
  ASSERT_TRUE(request_starting("spawn_player 10 10 0 "));
  EXPECT_TRUE(request(match_token));
  EXPECT_TRUE(request("drawsilent punch"));
  EXPECT_TRUE(request("draw2silent feet"));
  EXPECT_TRUE(request_starting("setversion "));

  // Texts the client has no handler for are spoken as they came.
  ASSERT_TRUE(spoken(testsupport::local_server::greeting("tester")));
  server.game().send(0, "Scripted notice: the arena closes at midnight.");
  ASSERT_TRUE(spoken("Scripted notice: the arena closes at midnight."));

  // Escape asks, Enter leaves: the server hears "close", and the account
  // screen is spoken.
  ASSERT_TRUE(press("Escape"));
  ASSERT_TRUE(spoken("Are you sure to leave the game, press escape or the left D-pad button of the joystick to "
                     "cancel, press enter or the right D-pad button of the joystick to disconnect."));
  ASSERT_TRUE(press("Return"));
  EXPECT_TRUE(request("close"));
  ASSERT_TRUE(spoken("Account settings"));
  EXPECT_TRUE(client->running()) << client->how_it_ended();

  // Saving the settings on the way put the password under protection.
  const std::string stored = testsupport::read_file(settings.path() / "brellworks/kalvora/settings.dat");
  EXPECT_NE(stored.find("\"tester\""), std::string::npos);
  EXPECT_EQ(stored.find("secret"), std::string::npos);
}

}  // namespace
