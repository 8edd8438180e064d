#pragma once

// The real program, end to end: started from a program folder of its own
// on a virtual X display, against the local game server and web site, and
// driven by key presses that X delivers to its window like a keyboard's.
// The fixture of the tests of whole sessions: what the program says, plays
// and sends, and the keys a player presses.
#include <gtest/gtest.h>
#include <opus/opus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/desktop.h"
#include "tests/e2e/program_folder.h"
#include "tests/support/local_server.h"
#include "tests/support/practice_match.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

namespace e2e {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The program refuses to start while a process of its own name runs, and
// other test runs on this machine may run theirs: each test process names
// its copy apart (a process name keeps 15 characters).
inline const std::string program_name = "kalvora-" + std::to_string(getpid() % 1000000);

inline constexpr const char* handshake_token = "e2e-handshake-token";
inline constexpr const char* match_token = "e2e-match-token";
inline constexpr const char* sound_key = "e2e-sound-key";
inline constexpr const char* game_window_title = "^Kalvora ";

// Each step of a start-up may take a while in a sanitizer build.
inline constexpr milliseconds step_limit = testsupport::wait_limit;
// In a match each answer comes within a few frames; a loaded machine may
// still take seconds, and only a missing one waits this long.
inline constexpr milliseconds match_limit = testsupport::wait_limit;

// The leave question, as the player hears it.
inline const std::string leave_question =
    "Are you sure to leave the game, press escape or the left D-pad button of the joystick to "
    "cancel, press enter or the right D-pad button of the joystick to disconnect.";

// A quiet 440 Hz tone, 16-bit mono at 48 kHz.
inline std::vector<short> tone(int frames) {
  std::vector<short> pcm(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) pcm[static_cast<std::size_t>(i)] = static_cast<short>(4000 * std::sin(i * 2 * M_PI * 440 / 48000));
  return pcm;
}

// Voice frames as the server relays them: the speaker's name, a blank and
// one Opus packet of 20 ms.
inline std::vector<std::string> voice_frames(const std::string& speaker, int count) {
  int error = 0;
  OpusEncoder* encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
  if (!encoder) throw std::runtime_error("no Opus encoder");
  const std::vector<short> pcm = tone(960 * count);
  std::vector<std::string> frames;
  unsigned char packet[4000];
  for (int i = 0; i < count; ++i) {
    const int length = opus_encode(encoder, pcm.data() + 960 * i, 960, packet, sizeof packet);
    if (length > 0) frames.push_back(speaker + " " + std::string(reinterpret_cast<const char*>(packet), static_cast<std::size_t>(length)));
  }
  opus_encoder_destroy(encoder);
  return frames;
}

class client_session : public testing::Test {
 protected:
  void SetUp() override {
    if (!display.started()) GTEST_SKIP() << "no virtual X display: " << display.error();
    e2e::make_program_folder(folder.path(), sound_key, program_name);
    // The account, as the account screen would have stored it; the
    // password still in clear, as a store from before protection holds it.
    testsupport::write_file(settings.path() / "brellworks/kalvora/settings.dat",
                            R"({"name": "tester", "password": "secret", "savemail": "tester@example.org"})");
  }

  void TearDown() override {
    if (!HasFailure()) return;
    std::cout << "--- spoken:\n";
    for (const auto& line : speech.lines()) std::cout << line << "\n";
    std::cout << "--- sounds:\n" << testsupport::read_file(sound_log);
    std::cout << "--- heard by the server:\n";
    for (const auto& p : server.game().packets())
      std::cout << p.channel << ": " << (p.channel == 5 || p.channel == 6 ? "(voice)" : p.data) << "\n";
    std::cout << "--- program output (" << (client ? client->how_it_ended() : "not started") << "):\n"
              << testsupport::read_file(folder / "output.txt") << "\n";
  }

  void start_program() {
    e2e::environment changes = e2e::game_settings(settings.path(), speech.path(), server, handshake_token, sound_key);
    changes["DISPLAY"] = display.name();
    if (game_port != 0) changes["KALVORA_PORT"] = std::to_string(game_port);
    changes["SDL_VIDEODRIVER"] = "x11";
    changes["KALVORA_MATCH_TOKEN"] = match_token;
    changes["KALVORA_SOUND_LOG"] = sound_log.string();
    // No sound card here: ALSA's file plugin is the microphone, read
    // through the real capture library.
    changes["ALSA_CONFIG_PATH"] = microphone;
    changes["JACK_NO_START_SERVER"] = "1";
    client.emplace(std::vector<std::string>{(folder / program_name).string()}, e2e::environment_with(changes),
                   folder / "output.txt");
  }

  // Waits until the program has said `line` as its `from`th spoken line or
  // later; gives up early when it ended.
  testing::AssertionResult spoken(const std::string& line, std::size_t from = 0) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      const std::vector<std::string> said = speech.lines();
      if (std::find(said.begin() + static_cast<std::ptrdiff_t>(std::min(from, said.size())), said.end(), line) != said.end())
        return testing::AssertionSuccess();
      if (!client->running())
        return testing::AssertionFailure() << "the program " << client->how_it_ended() << " before saying \"" << line << "\""
                                           << e2e::last_words(speech, *client);
      std::this_thread::sleep_for(milliseconds(20));
    }
    return testing::AssertionFailure() << "never said \"" << line << "\"" << e2e::last_words(speech, *client);
  }
  // Waits until the program has said a line that starts with `start`.
  testing::AssertionResult spoken_starting(const std::string& start) {
    return e2e::said(speech, *client, [&](const std::string& line) { return line.starts_with(start); },
                     '"' + start + "...\"", limit);
  }

  // One step in a direction, until the server hears the player arrive at
  // `x`, `y` anew (the tile may have been passed before). The program takes
  // a step only once the walk interval (250 ms) has passed since the last,
  // so the key is tapped no sooner than that after the last arrival was
  // seen; and only tapped: a press is taken even when it is let go within
  // one frame, while a hold that a busy machine stretches past the walk
  // interval would walk a second step, past the tile.
  testing::AssertionResult step_to(const std::string& key, int x, int y, int z = 0) {
    const std::string arrived = "move_to_a " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_until(last_step_seen + milliseconds(300));
      const std::size_t before = server.game().packets().size();
      if (auto held = hold(key, milliseconds(40)); !held) return held;
      const auto end = std::chrono::steady_clock::now() + testsupport::scaled(milliseconds(3000));
      while (std::chrono::steady_clock::now() < end) {
        const std::vector<testsupport::received_packet> got = server.game().packets();
        for (std::size_t n = before; n < got.size(); ++n)
          if (got[n].channel == 0 && got[n].data == arrived) {
            last_step_seen = std::chrono::steady_clock::now();
            return testing::AssertionSuccess();
          }
        std::this_thread::sleep_for(milliseconds(20));
      }
    }
    std::string last = "no step at all";
    for (const testsupport::received_packet& p : server.game().packets())
      if (p.channel == 0 && p.data.starts_with("move_to_a ")) last = p.data;
    return testing::AssertionFailure() << "never arrived at " << x << ", " << y << ", " << z << " (the server last heard \""
                                       << last << "\")" << e2e::last_words(speech, *client);
  }

  // How many lines have been spoken so far: a mark for spoken(line, from).
  std::size_t said_so_far() const { return speech.lines().size(); }

  // Waits until the sound log holds a line that starts with `start`.
  testing::AssertionResult heard(const std::string& start) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      std::istringstream lines(testsupport::read_file(sound_log));
      for (std::string line; std::getline(lines, line);)
        if (line.starts_with(start)) return testing::AssertionSuccess();
      if (!client->running())
        return testing::AssertionFailure() << "the program " << client->how_it_ended() << " before \"" << start << "\""
                                           << e2e::last_words(speech, *client);
      std::this_thread::sleep_for(milliseconds(20));
    }
    return testing::AssertionFailure() << "never heard \"" << start << "\"" << e2e::last_words(speech, *client);
  }

  // Gives the game window the keyboard. The window is looked up each time:
  // its first drawing may replace it with a new one.
  testing::AssertionResult focus_game_window() {
    const std::string window = e2e::find_window(display.name(), game_window_title, limit);
    if (window.empty()) return testing::AssertionFailure() << "no game window" << e2e::last_words(speech, *client);
    if (!e2e::focus_window(display.name(), window)) return testing::AssertionFailure() << "the game window takes no focus";
    return testing::AssertionSuccess();
  }

  // Presses a key in the game window.
  testing::AssertionResult press(const std::string& key) {
    if (auto focused = focus_game_window(); !focused) return focused;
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
      if (speech.wait_for(answer, testsupport::scaled(milliseconds(3000)))) return testing::AssertionSuccess();
    }
    return spoken(answer);
  }

  std::optional<testsupport::received_packet> request(const std::string& text, int channel = 0) {
    return server.game().wait_for(channel, text, limit);
  }
  std::optional<testsupport::received_packet> request_starting(const std::string& prefix) {
    return server.game().wait_for_prefix(0, prefix, limit);
  }

  // A key held down over several frames, for what asks whether a key is
  // down rather than whether it was pressed.
  testing::AssertionResult hold(const std::string& key, milliseconds how_long) {
    if (auto focused = focus_game_window(); !focused) return focused;
    if (e2e::hold_key(display.name(), key, how_long)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "xdotool could not hold " << key;
  }

  // A key pressed with Shift held.
  testing::AssertionResult press_with_shift(const std::string& key) {
    if (auto focused = focus_game_window(); !focused) return focused;
    if (e2e::press_key_with(display.name(), "Shift_L", key)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "xdotool could not press Shift+" << key;
  }

  // Answers a text prompt that was just spoken: the text typed, then Enter.
  testing::AssertionResult answer(const std::string& prompt, const std::string& text) {
    if (auto asked = spoken(prompt); !asked) return asked;
    if (!e2e::type_text(display.name(), text)) return testing::AssertionFailure() << "xdotool could not type " << text;
    return press("Return");
  }

  // From the first start to the main menu: the message of the day, the
  // rules, the privacy policy and the readme question (declined).
  void first_start_to_the_main_menu() {
    start_program();
    ASSERT_TRUE(client->started());
    // The message of the day comes first, as a dialog; the opening slogan
    // follows it.
    ASSERT_TRUE(spoken(std::string(testsupport::local_server::message_of_the_day)));
    // Then how the message is closed, so the player knows what it waits for.
    ASSERT_TRUE(spoken("OK button: Enter or Escape closes this message."));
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
  }

  // From the first start to the match: the main menu as above, then the
  // login.
  void first_start_to_the_match() {
    ASSERT_NO_FATAL_FAILURE(first_start_to_the_main_menu());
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
    ASSERT_TRUE(spoken(testsupport::local_server::greeting("tester")));
  }

  // Escape asks, Enter leaves: the server hears "close", and the account
  // screen is spoken.
  void leave_the_match() {
    ASSERT_TRUE(press("Escape"));
    ASSERT_TRUE(spoken(leave_question));
    ASSERT_TRUE(press("Return"));
    EXPECT_TRUE(request("close"));
    ASSERT_TRUE(spoken("Account settings"));
  }

  // From the account screen back to the main menu, and out by its Exit:
  // the program ends.
  void exit_from_the_account_screen() {
    const std::size_t mark = said_so_far();
    ASSERT_TRUE(press("Escape"));
    ASSERT_TRUE(spoken("Main menu", mark));
    ASSERT_TRUE(press("End"));
    ASSERT_TRUE(spoken("Exit", mark));
    ASSERT_TRUE(press("Return"));
    for (const auto end = std::chrono::steady_clock::now() + limit; client->running() && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(client->running()) << "Exit on the main menu left the program running";
  }

  e2e::virtual_display display;
  testsupport::temp_dir folder{"kalvora-program"};
  testsupport::temp_dir settings{"kalvora-appdata"};
  testsupport::speech_log speech;
  testsupport::local_server server{handshake_token};
  testsupport::temp_dir sounds_heard{"kalvora-sounds-heard"};
  const fs::path sound_log = sounds_heard / "sounds.log";
  testsupport::temp_dir microphone_folder{"kalvora-microphone"};
  // A minute of a quiet tone, more than any test talks.
  const std::string microphone = testsupport::write_file_microphone(microphone_folder.path(), tone(48000 * 60));
  std::optional<e2e::child_process> client;
  // How long a step may take: start-up steps may take a while in a
  // sanitizer build.
  milliseconds limit = step_limit;
  // When the server was last seen to hear a step of step_to().
  std::chrono::steady_clock::time_point last_step_seen{};
  // The port the client connects to, when not the game server's own (a
  // relay in between); 0 for the server's.
  int game_port = 0;
};

}  // namespace e2e
