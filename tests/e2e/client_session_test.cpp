// The real program, end to end: started from a program folder of its own
// on a virtual X display, against the local game server and web site, and
// driven by key presses that X delivers to its window like a keyboard's.
#include <gtest/gtest.h>
#include <opus/opus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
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

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The program refuses to start while a process of its own name runs, and
// other test runs on this machine may run theirs: each test process names
// its copy apart (a process name keeps 15 characters).
const std::string program_name = "kalvora-" + std::to_string(getpid() % 1000000);

constexpr const char* handshake_token = "e2e-handshake-token";
constexpr const char* match_token = "e2e-match-token";
constexpr const char* sound_key = "e2e-sound-key";
constexpr const char* game_window_title = "^Kalvora ";

// Each step of a start-up may take a while in a sanitizer build.
constexpr milliseconds step_limit{30000};
// In a match each answer comes within a few frames; a loaded machine may
// still take seconds, and only a missing one waits this long.
constexpr milliseconds match_limit{30000};

// A quiet 440 Hz tone, 16-bit mono at 48 kHz.
std::vector<short> tone(int frames) {
  std::vector<short> pcm(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) pcm[static_cast<std::size_t>(i)] = static_cast<short>(4000 * std::sin(i * 2 * M_PI * 440 / 48000));
  return pcm;
}

// Voice frames as the server relays them: the speaker's name, a blank and
// one Opus packet of 20 ms.
std::vector<std::string> voice_frames(const std::string& speaker, int count) {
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
      if (!client->running()) return testing::AssertionFailure() << "the program " << client->how_it_ended() << " before saying \"" << line << "\"";
      std::this_thread::sleep_for(milliseconds(20));
    }
    return testing::AssertionFailure() << "never said \"" << line << "\"";
  }
  // Waits until the program has said a line that starts with `start`.
  testing::AssertionResult spoken_starting(const std::string& start) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      for (const std::string& line : speech.lines())
        if (line.starts_with(start)) return testing::AssertionSuccess();
      if (!client->running()) return testing::AssertionFailure() << "the program " << client->how_it_ended() << " before saying \"" << start << "...\"";
      std::this_thread::sleep_for(milliseconds(20));
    }
    return testing::AssertionFailure() << "never said \"" << start << "...\"";
  }

  // One step in a direction: the key held until the server hears the
  // player arrive at `x`, `y`.
  testing::AssertionResult step_to(const std::string& key, int x, int y) {
    const std::string arrived = "move_to_a " + std::to_string(x) + " " + std::to_string(y) + " 0";
    for (int i = 0; i < 3; ++i) {
      if (auto held = hold(key, milliseconds(150)); !held) return held;
      if (server.game().wait_for(0, arrived, milliseconds(3000))) return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "never arrived at " << x << ", " << y;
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
      if (!client->running()) return testing::AssertionFailure() << "the program " << client->how_it_ended() << " before \"" << start << "\"";
      std::this_thread::sleep_for(milliseconds(20));
    }
    return testing::AssertionFailure() << "never heard \"" << start << "\"";
  }

  // Gives the game window the keyboard. The window is looked up each time:
  // its first drawing may replace it with a new one.
  testing::AssertionResult focus_game_window() {
    const std::string window = e2e::find_window(display.name(), game_window_title, limit);
    if (window.empty()) return testing::AssertionFailure() << "no game window (" << client->how_it_ended() << ")";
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
      if (speech.wait_for(answer, milliseconds(3000))) return testing::AssertionSuccess();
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

  // From the first start to the match: the message of the day, the rules,
  // the privacy policy and the readme question, the main menu, the login.
  void first_start_to_the_match() {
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
    ASSERT_TRUE(spoken(testsupport::local_server::greeting("tester")));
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
};

TEST_F(client_session, first_start_login_match_and_leaving) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());

  // Texts the client has no handler for are spoken as they came.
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

// A whole match against the scripted server: the map, the player's own
// moves from real key presses, two other players, chat, a positional
// sound, a server menu, a builder form, a private message, voice both
// ways, a lost connection with the new login, and leaving.
TEST_F(client_session, whole_match) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  limit = match_limit;
  testsupport::scripted_server& game = server.game();

  // The map: a field of grass, and a yard one step north of the start. A
  // text no keyword claims marks the point where all before it is applied.
  game.send(0, "mapname arena");
  game.send(0, "mapdata platform:0:30:0:30:0:0:grass\nzone:0:30:11:20:0:5:north yard");
  game.send(0, "play_s welcome.ogg");
  game.send(0, "Scripted: the arena is ready.");
  ASSERT_TRUE(spoken("Scripted: the arena is ready."));

  // A step north into the yard: the server hears the step and the zone.
  ASSERT_TRUE(hold("Up", milliseconds(150)));
  EXPECT_TRUE(request("move_to_a 10 11 0"));
  EXPECT_FALSE(server.game().wait_for_prefix(0, "facing ", milliseconds(0))) << "the pointer at rest turns nobody";
  ASSERT_TRUE(spoken("north yard"));
  EXPECT_TRUE(request("update_zone north yard"));
  // A turn to the right, a jump and a punch.
  ASSERT_TRUE(press("d"));
  ASSERT_TRUE(spoken("northeast"));
  EXPECT_TRUE(request("facing 45"));
  ASSERT_TRUE(press("space"));
  EXPECT_TRUE(request("jump"));
  ASSERT_TRUE(press("Control_L"));
  EXPECT_TRUE(request("fire punch"));
  EXPECT_TRUE(request("land"));

  // Two players come, move, talk by voice and go.
  game.send(0, "online 12 12 0 anna arena 48000");
  game.send(0, "online 14 14 0 bob arena 48000");
  ASSERT_TRUE(spoken("friend anna came online"));
  ASSERT_TRUE(spoken("friend bob came online"));
  EXPECT_TRUE(heard("play friendcame.ogg"));
  game.send(20, "update_player 13 12 0 anna arena 90");
  game.send(20, "update_player 14 15 0 bob arena 180");
  EXPECT_TRUE(heard("play grassstep"));
  for (const std::string& frame : voice_frames("bob", 25)) game.send(5, frame, false);
  EXPECT_TRUE(heard("play voice bob"));
  // A sound placed in the world, and a chat line.
  game.send(3, "misc80 13 12 0 arena 90");
  EXPECT_TRUE(heard("play misc80.ogg"));
  game.send(1, "chat anna: meet me at the gate");
  ASSERT_TRUE(spoken("anna: meet me at the gate"));

  // The public chat line, typed.
  ASSERT_TRUE(press("slash"));
  ASSERT_TRUE(answer("Type your message here.", "on my way"));
  EXPECT_TRUE(request("on my way", 1));

  // A private message, and the reply to it.
  game.send(0, "pm [PM] from anna: are you near?");
  ASSERT_TRUE(spoken("[PM] from anna: are you near?"));
  ASSERT_TRUE(press("k"));
  ASSERT_TRUE(answer("Enter reply", "right behind you"));
  EXPECT_TRUE(request("/pm anna right behind you", 1));

  game.send(0, "offline 13 12 0 anna arena");
  ASSERT_TRUE(spoken("Friend anna went offline"));
  game.send(0, "offline 14 15 0 bob arena");
  ASSERT_TRUE(spoken("Friend bob went offline"));
  EXPECT_TRUE(heard("play friendwent.ogg"));
  EXPECT_TRUE(heard("stop voice bob"));

  // A server menu: opened, an entry chosen, and back out.
  game.send(0, "launchmenu Arena[SPCE]shop shop Sword<sword<true\tShield<shield<true");
  ASSERT_TRUE(spoken("Sword"));
  ASSERT_TRUE(press("Down"));
  ASSERT_TRUE(spoken("Shield"));
  ASSERT_TRUE(press("Return"));
  EXPECT_TRUE(request("shop shield"));
  // The server answers with a menu of its own; Escape there returns to the
  // menu before it, which the server is told of, and Escape there leaves.
  game.send(0, "launchmenu Shield shield Buy<buy<true\tSell<sell<true");
  ASSERT_TRUE(spoken("Buy"));
  const std::size_t mark = said_so_far();
  ASSERT_TRUE(press("Escape"));
  EXPECT_TRUE(request("mpacket shop"));
  EXPECT_TRUE(request("mitems Sword<sword<true\tShield<shield<true"));
  ASSERT_TRUE(spoken("Arena shop", mark));
  ASSERT_TRUE(press("Escape"));
  EXPECT_TRUE(request("shop back"));

  // A builder form, answered from the keyboard.
  game.send(0, "buildsign");
  ASSERT_TRUE(answer("enter the x of sign", "4"));
  ASSERT_TRUE(answer("enter the y of sign", "5"));
  ASSERT_TRUE(answer("enter the z of sign", "0"));
  ASSERT_TRUE(answer("enter the text of sign", "Welcome"));
  EXPECT_TRUE(request("addinmap sign:4:5:0:Welcome"));

  // The player's own voice, from the stand-in microphone.
  ASSERT_TRUE(press("v"));
  ASSERT_TRUE(spoken("Microphone activated"));
  EXPECT_TRUE(request("voiceon"));
  EXPECT_TRUE(game.wait_packet([](const testsupport::received_packet& p) { return p.channel == 5; }, limit));
  ASSERT_TRUE(press("v"));
  ASSERT_TRUE(spoken("Microphone disabled"));
  EXPECT_TRUE(request("voiceoff"));

  // The connection lost (the server went away): spoken, and the client
  // logs in again on its own.
  const std::size_t before_loss = said_so_far();
  game.clear_packets();
  game.disconnect();
  ASSERT_TRUE(spoken("Connection lost from the server.", before_loss));
  ASSERT_TRUE(request(handshake_token));
  ASSERT_TRUE(request_starting("login tester secret tester@example.org "));
  ASSERT_TRUE(request_starting("spawn_player "));
  ASSERT_TRUE(spoken(testsupport::local_server::greeting("tester"), before_loss));

  // Leaving.
  ASSERT_TRUE(press("Escape"));
  ASSERT_TRUE(spoken("Are you sure to leave the game, press escape or the left D-pad button of the joystick to "
                     "cancel, press enter or the right D-pad button of the joystick to disconnect."));
  ASSERT_TRUE(press("Return"));
  EXPECT_TRUE(request("close"));
  ASSERT_TRUE(spoken("Account settings"));
  EXPECT_TRUE(client->running()) << client->how_it_ended();
}

// The local server's practice match, as a player meets it: the map's
// zones, floors and door, the other player's arrival, chat and voice, the
// ping and an information answer, the shop and its nested menu, the
// inventory, a fall into the hole with the death menu and the respawn, and
// leaving.
TEST_F(client_session, local_practice_match) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  limit = match_limit;

  // The map: the meadow around the start, its grass under the feet.
  ASSERT_TRUE(press("z"));
  ASSERT_TRUE(spoken("Current area: the meadow"));
  ASSERT_TRUE(step_to("Up", 10, 11));
  EXPECT_TRUE(heard("play grassstep"));
  ASSERT_TRUE(step_to("Up", 10, 12));
  ASSERT_TRUE(step_to("Up", 10, 13));
  ASSERT_TRUE(step_to("Up", 10, 14));
  // Through the door (Shift+Enter) into the courtyard, paved.
  ASSERT_TRUE(press_with_shift("Return"));
  EXPECT_TRUE(heard("play dooropen.ogg"));
  EXPECT_TRUE(request("move_to_a 10 17 0"));
  EXPECT_TRUE(heard("play doorclose.ogg"));
  ASSERT_TRUE(spoken("the courtyard"));
  ASSERT_TRUE(step_to("Up", 10, 18));
  EXPECT_TRUE(heard("play concretestep"));

  // The other player comes, talks and speaks.
  ASSERT_TRUE(spoken("friend Rook came online"));
  EXPECT_TRUE(heard("play friendcame.ogg"));
  ASSERT_TRUE(spoken(testsupport::practice::bot_chat_lines().front()));
  EXPECT_TRUE(heard("play chat.ogg"));
  EXPECT_TRUE(heard("play voice Rook"));

  // The ping and an information answer.
  ASSERT_TRUE(press("F2"));
  EXPECT_TRUE(request("ping"));
  ASSERT_TRUE(spoken_starting("The ping took "));
  EXPECT_TRUE(heard("play misc128.ogg"));
  ASSERT_TRUE(press("h"));
  ASSERT_TRUE(spoken("Health: 100 percent."));

  // A chat line, echoed as everyone hears it.
  ASSERT_TRUE(press("slash"));
  ASSERT_TRUE(answer("Type your message here.", "hello Rook"));
  EXPECT_TRUE(request("hello Rook", 1));
  ASSERT_TRUE(spoken("tester: hello Rook"));

  // The shop and, under it, the offer of one item; the purchase is
  // notified and the inventory record grows.
  ASSERT_TRUE(press("o"));
  EXPECT_TRUE(request("gamemenu"));
  ASSERT_TRUE(spoken("Pistol"));
  ASSERT_TRUE(press("Return"));
  EXPECT_TRUE(request("shop pistol"));
  ASSERT_TRUE(spoken("Buy a pistol"));
  ASSERT_TRUE(press("Return"));
  EXPECT_TRUE(request("buy pistol"));
  EXPECT_TRUE(heard("play notify.ogg"));

  // The inventory: two items, the pistols first.
  ASSERT_TRUE(press("i"));
  ASSERT_TRUE(spoken("Inventory menu. You have 2 items."));
  ASSERT_TRUE(spoken("pistol: You have 2."));
  ASSERT_TRUE(press("Escape"));

  // Back through the door, and south into the hole.
  ASSERT_TRUE(step_to("Down", 10, 17));
  ASSERT_TRUE(step_to("Down", 10, 16));
  ASSERT_TRUE(press_with_shift("Return"));
  EXPECT_TRUE(request("move_to_a 10 13 0"));
  EXPECT_TRUE(heard("play dooropen2.ogg"));
  for (int y = 12; y >= 8; --y) ASSERT_TRUE(step_to("Down", 10, y));
  // Into the hole. The client tests the floor of the step before the last
  // one it took, now and then: a second step in the hole makes it fall.
  ASSERT_TRUE(hold("Down", milliseconds(150)));
  ASSERT_TRUE(spoken("the gravel pit"));
  if (!server.game().wait_for(0, "fall", milliseconds(3000))) {
    ASSERT_TRUE(hold("Down", milliseconds(150)));
  }
  EXPECT_TRUE(request("fall"));
  EXPECT_TRUE(heard("play fall.ogg"));
  ASSERT_TRUE(spoken("You are dead."));
  ASSERT_TRUE(spoken("Watch the match"));
  ASSERT_TRUE(press("Down"));
  ASSERT_TRUE(spoken("Go back to lobby"));
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("Respawning"));
  EXPECT_TRUE(request("regenerate2"));
  ASSERT_TRUE(spoken("Respawned on the meadow."));

  // The other player leaves (its round takes some 15 s).
  limit = step_limit;
  ASSERT_TRUE(spoken("Friend Rook went offline"));
  EXPECT_TRUE(heard("play friendwent.ogg"));
  limit = match_limit;

  // Leaving.
  ASSERT_TRUE(press("Escape"));
  ASSERT_TRUE(spoken("Are you sure to leave the game, press escape or the left D-pad button of the joystick to "
                     "cancel, press enter or the right D-pad button of the joystick to disconnect."));
  ASSERT_TRUE(press("Return"));
  EXPECT_TRUE(request("close"));
  ASSERT_TRUE(spoken("Account settings"));

  // A player on a terminal saw nothing of all this: the program printed no
  // line, of its own or of a library.
  EXPECT_EQ(testsupport::read_file(folder / "output.txt"), "");
}

}  // namespace
