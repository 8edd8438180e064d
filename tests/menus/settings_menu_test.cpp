// The player's settings menu: what each entry says, how Left, Right and
// Enter change it within its bounds, what is saved and where a change is
// applied (the listener, the voice encoder, the server during a match),
// and the menu opened by the server during a match while the world goes on.
#include <gtest/gtest.h>

#include <opus/opus.h>
#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/sound/oal.h"
#include "engine/sound/sound.h"
#include "engine/speech/input.h"
#include "engine/util/translation.h"
#include "game/game_module.h"
#include "game/menus/friends.h"
#include "game/menus/menu_depth.h"
#include "game/menus/settings_entries.h"
#include "game/menus/settings_menu.h"
#include "game/startup/module_load.h"
#include "game/startup/preferences.h"
#include "game/startup/voice_setup.h"
#include "game/voice/capture_restart.h"
#include "globals/globals.h"
#include "menu/settings_menu.h"
#include "net/frontend_screens.h"
#include "tests/login/login_fixture.h"
#include "tests/menus/settings_fixture.h"
#include "tests/support/http_server.h"
#include "tests/support/sdl_input.h"
#include "tests/support/temp_dirs.h"

using namespace menutest;
using nlohmann::json;
using namespace std::chrono_literals;


// Every entry, in menu order, with what it says at the start values. The
// account, the first-run answers, the stored texts and lists with their own
// keys or dialogs, the translation languages and the language of the
// game's texts (the server's to choose) have no entry.
TEST_F(settings_menu_test, EveryEntrySaysWhatItDoesAndItsValue) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"usesub", "Walk with the arrow keys: on"},
      {"fastwalk", "Fast walking: on"},
      {"qturn", "Quick turning: off"},
      {"turningtimeelapsing", "Turning repeat in milliseconds: 12"},
      {"speakdegree", "Speak the degrees when turning by one degree: on"},
      {"speakfacing", "Speak the facing after a turn: on"},
      {"usemouse", "Mouse control: on"},
      {"sonar", "Sonar: off"},
      {"aim_mode", "Aim by angles: on"},
      {"stopaim", "Level the aim two seconds after the last aim key: off"},
      {"mastervolume2", "Master volume: 1.1"},
      {"usehrtf", "3-D sound for headphones: on"},
      {"awindow", "Silence the game while its window is in the background: on"},
      {"menumusvol", "Menu music volume: -30"},
      {"mapmusicoldversion", "Map music volume: -25"},
      {"signbeepsound", "Beep near signs: on"},
      {"soundcard", "Sound card: Default"},
      {"volume", "Voice volume: 50"},
      {"bitrate", "Voice chat bit rate: 32000"},
      {"push", "Push to talk with V: off"},
      {"push2", "Push to talk in community voice with B: off"},
      {"voicechatwho", "Who hears my voice: my team"},
      {"voicechatteam", "Voice chat with my team: off"},
      {"voicechatmap", "Voice chat with the players on my map: on"},
      {"voicechatgroup", "Voice chat with my group: off"},
      {"voicechatfriend", "Voice chat with my friends: off"},
      {"listen", "Listen: off"},
      {"inputdevice", ""},  // the machine's own devices: checked below
      {"samplerate", "Voice sample rate: 48000"},
      {"near", "Near notifications: on"},
      {"scope", "Scope: on"},
      {"killcounter", "Kill counter: on"},
      {"itembeep", "Item beeps: on"},
      {"charvoice", "Character voice: 1"},
      {"sound", "Sound: 1"},
      {"sameteambots", "Bots of my team: on"},
      {"sameteamplayers", "Players of my team: on"},
      {"differentteambots", "Bots of other teams: on"},
      {"differentteamplayers", "Players of other teams: on"},
      {"samegroupplayers", "Players of my group: on"},
      {"differentgroupplayers", "Players of other groups: on"},
      {"onlinemsg", "Announce friends coming online and going offline: on"},
      {"buffersave", "Keep the message buffers between runs: on"},
      {"should_translate", "Translate the messages I send (Shift+L in a match chooses the languages): off"},
  };
  std::vector<std::pair<std::string, std::string>> seen;
  for (const setting_entry& e : settings_entries()) {
    const std::string text = setting_text(e);
    seen.emplace_back(e.name, e.name == "inputdevice" ? "" : text);
    if (e.name == "inputdevice") {
      EXPECT_TRUE(text.starts_with("Microphone: ")) << text;
    }
  }
  EXPECT_EQ(seen, expected);
}

// A change in each direction and at each end: the new value, what it
// says, and whether it was saved (a value at its end stays, unsaved).
TEST_F(settings_menu_test, ChangesStepWithinTheirBoundsAndAreSavedAtOnce) {
  struct row {
    std::string name;
    json start;  // set through the entry before the change
    int direction;
    json after;  // the stored value; null: nothing changed or saved
    std::string says;
  };
  const std::vector<row> rows = {
      {"qturn", 0, 0, 1, "Quick turning: on"},
      {"qturn", 1, -1, 0, "Quick turning: off"},
      {"speakfacing", 1, 1, 0, "Speak the facing after a turn: off"},
      {"turningtimeelapsing", 12, 1, 13, "Turning repeat in milliseconds: 13"},
      {"turningtimeelapsing", 12, -1, 11, "Turning repeat in milliseconds: 11"},
      {"turningtimeelapsing", 200, 1, nullptr, "Turning repeat in milliseconds: 200"},
      {"turningtimeelapsing", 1, -1, nullptr, "Turning repeat in milliseconds: 1"},
      {"turningtimeelapsing", 1, 0, nullptr, "Turning repeat in milliseconds: 1"},
      {"volume", 50, 1, 55, "Voice volume: 55"},
      {"volume", 37, 1, 40, "Voice volume: 40"},
      {"volume", 100, 1, nullptr, "Voice volume: 100"},
      {"volume", 0, -1, nullptr, "Voice volume: 0"},
      {"volume", 5, -1, 0, "Voice volume: 0"},
      {"menumusvol", 0, 1, nullptr, "Menu music volume: 0"},
      {"menumusvol", -50, -1, nullptr, "Menu music volume: -50"},
      {"menumusvol", -30, -1, -31, "Menu music volume: -31"},
      {"mapmusicoldversion", -25, 1, -24, "Map music volume: -24"},
      {"mapmusicoldversion", -50, -1, nullptr, "Map music volume: -50"},
      {"bitrate", "32000", 1, 48000, "Voice chat bit rate: 48000"},
      {"bitrate", "32000", -1, 24000, "Voice chat bit rate: 24000"},
      {"bitrate", "510000", 1, nullptr, "Voice chat bit rate: 510000"},
      {"bitrate", "6000", -1, nullptr, "Voice chat bit rate: 6000"},
      {"bitrate", "40000", 1, 48000, "Voice chat bit rate: 48000"},
      {"samplerate", "48000", 1, nullptr, "Voice sample rate: 48000"},
      {"samplerate", "48000", -1, 24000, "Voice sample rate: 24000"},
      {"samplerate", "8000", -1, nullptr, "Voice sample rate: 8000"},
      {"voicechatwho", "sameteam", -1, nullptr, "Who hears my voice: my team"},
      {"voicechatwho", "sameteam", 1, "map", "Who hears my voice: the players on my map"},
      {"voicechatwho", "friend", 1, nullptr, "Who hears my voice: my friends"},
      {"soundcard", "", -1, nullptr, "Sound card: Default"},
      {"should_translate", 0, 0, nullptr, "Translate the messages I send (Shift+L in a match chooses the languages): on"},
  };
  g.reinit_voicechat = [] {};  // the real restart is tried below
  for (const row& r : rows) {
    const setting_entry& e = entry(r.name);
    if (r.start.is_string())
      e.set_text(r.start.get<std::string>());
    else
      e.set(r.start.get<double>());
    const int before = writes_;
    const bool changed = change_setting(e, r.direction);
    EXPECT_EQ(setting_text(e), r.says) << r.name << " from " << r.start;
    if (r.name == "should_translate") {
      EXPECT_TRUE(changed);
      EXPECT_TRUE(g.should_translate);
      EXPECT_EQ(writes_, before) << "translation is not a stored setting";
      continue;
    }
    EXPECT_EQ(changed, !r.after.is_null()) << r.name << " from " << r.start;
    EXPECT_EQ(writes_, before + (r.after.is_null() ? 0 : 1)) << r.name << " from " << r.start;
    if (!r.after.is_null()) {
      EXPECT_EQ(stored(r.name), r.after) << r.name << " from " << r.start;
    }
  }

  // The master volume steps by tenths between silence and 1.1, and the
  // listener plays at the new gain, which is the one saved.
  const setting_entry& master = entry("mastervolume2");
  master.set(1.1);
  EXPECT_FALSE(change_setting(master, 1));
  ASSERT_TRUE(change_setting(master, -1));
  EXPECT_EQ(setting_text(master), "Master volume: 1.0");
  EXPECT_NEAR(listener->_get_gain(), 1.0, 1e-6);
  EXPECT_NEAR(g.mastervolume, 1.0, 1e-9);
  EXPECT_NEAR(stored("mastervolume2").get<double>(), 1.0, 1e-6);
  master.set(0.1);
  ASSERT_TRUE(change_setting(master, -1));
  EXPECT_EQ(setting_text(master), "Master volume: 0.0");
  EXPECT_NEAR(listener->_get_gain(), 0.0, 1e-6);
  EXPECT_FALSE(change_setting(master, -1));
  ASSERT_TRUE(change_setting(master, 1));
  EXPECT_NEAR(listener->_get_gain(), 0.1, 1e-6);

  // HRTF goes to the listener.
  const setting_entry& hrtf = entry("usehrtf");
  hrtf.set(1);
  ASSERT_TRUE(change_setting(hrtf, 0));
  EXPECT_EQ(static_cast<int>(listener->hrtf), 0);
  EXPECT_EQ(stored("usehrtf"), 0);
  ASSERT_TRUE(change_setting(hrtf, 0));
  EXPECT_EQ(static_cast<int>(listener->hrtf), 1);
}

// During a match a setting the server hears at match entry is told again
// in the same words; outside a match nothing is sent.
TEST_F(settings_menu_test, AChangeInAMatchIsToldToTheServer) {
  struct row {
    std::string name;
    int start;
    std::vector<std::string> requests;
  };
  const std::vector<row> rows = {
      {"near", 1, {"disablenear"}},
      {"near", 0, {"enablenear"}},
      {"listen", 0, {"enablelisten"}},
      {"scope", 1, {"disablescope"}},
      {"killcounter", 1, {"disablekill"}},
      {"killcounter", 0, {"enablekill"}},
      {"itembeep", 1, {"itemdisable"}},
      {"itembeep", 0, {}},  // the server has no words for turning them on
      {"aim_mode", 1, {"aimmode 0"}},
      {"charvoice", 1, {"charvoice 0"}},
      {"sound", 0, {"sound 1"}},
      {"sameteambots", 1, {"sameteambots 0"}},
      {"sameteamplayers", 1, {"sameteamplayers 0"}},
      {"differentteambots", 1, {"differentteambots 0"}},
      {"differentteamplayers", 1, {"differentteamplayers 0"}},
      {"samegroupplayers", 1, {"samegroupplayers 0"}},
      {"differentgroupplayers", 1, {"differentgroupplayers 0"}},
      {"voicechatteam", 0, {"voicechatteam 1"}},
      {"voicechatmap", 1, {"voicechatmap 0"}},
      {"voicechatgroup", 0, {"voicechatgroup 1"}},
      {"voicechatfriend", 0, {"voicechatfriend 1"}},
      {"qturn", 0, {}},
  };
  for (bool in_match : {true, false}) {
    g.inthegame = in_match;
    for (const row& r : rows) {
      const setting_entry& e = entry(r.name);
      e.set(r.start);
      // A number goes the other way; Enter turns a switch over.
      ASSERT_TRUE(change_setting(e, e.kind == setting_kind::number ? (r.start == 0 ? 1 : -1) : 0));
      EXPECT_EQ(sent(), in_match ? r.requests : std::vector<std::string>{}) << r.name << " in match " << in_match;
    }
    g.voicechatwho = "sameteam";
    ASSERT_TRUE(change_setting(entry("voicechatwho"), 1));
    EXPECT_EQ(sent(), in_match ? std::vector<std::string>{"voicechatwho map"} : std::vector<std::string>{});
  }
}

// A new bit rate reaches the voice encoder: voice chat is set up again
// with it.
TEST_F(settings_menu_test, ANewBitRateReachesTheEncoder) {
  g.bitrate = 32000;
  g.samplerate = 48000;
  g.reinit_voicechat = reinit_voicechat;
  reinit_voicechat();  // voice set up as at start-up
  ASSERT_TRUE(change_setting(entry("bitrate"), 1));
  opus_int32 rate = 0;
  ASSERT_EQ(opus_encoder_ctl(voice.opus_encoder, OPUS_GET_BITRATE(&rate)), OPUS_OK);
  EXPECT_EQ(rate, 48000);
  EXPECT_EQ(stored("bitrate"), 48000);
  if (voice.pstream) Pa_CloseStream(voice.pstream);
  voice.pstream = nullptr;
}

// The server opens the menu during a match: the world goes on (a position
// update is applied while it is open), it counts as a menu of the match,
// Enter turns the first switch over, Right turns the buffers' saving off and
// says when that takes effect, and Escape leaves it.
TEST_F(settings_menu_test, OpenedByTheServerDuringAMatch) {
  g.inthegame = true;
  g.me.x = g.me.y = 1;
  server_.send(0, "opensettings");
  server_.send(0, "move 7 8 0");
  std::optional<double> x_while_open;
  int depth_while_open = 0;
  script({idle(), act([this] { apply_next(0); }), act([&] {
            x_while_open = g.me.x;
            depth_while_open = open_menu_depth();
          }),
          keys({SDLK_RETURN}), idle(), keys({SDLK_END}), idle(), keys({SDLK_UP}), idle(), keys({SDLK_RIGHT}), idle(),
          keys({SDLK_ESCAPE})});
  apply_next(0);
  EXPECT_EQ(x_while_open, 7);
  EXPECT_EQ(depth_while_open, 1);
  EXPECT_EQ(open_menu_depth(), 0);
  EXPECT_EQ(g.usesub, 0);
  EXPECT_EQ(stored("usesub"), 0);
  EXPECT_EQ(g.buffersave, 0);
  EXPECT_EQ(stored("buffersave"), 0);
  EXPECT_TRUE(speech_.wait_for("Walk with the arrow keys: off"));
  const auto lines = speech_.lines();
  const auto buffers = std::find(lines.begin(), lines.end(), "Keep the message buffers between runs: off");
  ASSERT_NE(buffers, lines.end());
  ASSERT_NE(std::next(buffers), lines.end());
  EXPECT_EQ(*std::next(buffers), next_start_notice);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(next_start_notice)), 1)
      << "only the buffers' saving asked for a new start";
  g.buffersave = 1;
}

// The main menu's Settings, wired as the game's load wires it, opens this
// menu; back from it, the main menu comes again.
TEST_F(settings_menu_test, TheMainMenusSettingsOpenThisMenuAsTheGameWiresIt) {
  frontend::option_menu() = nullptr;  // the fixture's own wiring out of the way
  publish_operations();
  g.inthegame = false;
  g.usesub = 1;
  logintest::scripted_player p(speech_, [](logintest::scripted_player& me) {
    if (!logintest::choose_settings_in_the_main_menu(me)) return;
    if (!me.hear("Settings")) return;
    me.press(SDLK_RETURN);
    if (!me.hear("Walk with the arrow keys: off")) return;
    me.press(SDLK_ESCAPE);
    if (me.hear("Main menu")) me.press(SDLK_ESCAPE);
  });
  EXPECT_NO_THROW(mainmenu());
  set_prompt_frame(nullptr);  // the load's, which outlives the test otherwise
  EXPECT_TRUE(p.ok());
  EXPECT_EQ(g.usesub, 0);
  EXPECT_EQ(stored("usesub"), 0);
}

// The translation switch of the menu is what a message thread reads: with
// it on, a private message goes out translated; it is never saved.
TEST_F(settings_menu_test, TheTranslationSwitchIsReadByTheMessageThread) {
  testsupport::http_server web;
  setenv("KALVORA_TRANSLATE", web.base_url().c_str(), 1);
  web.serve("/translate", R"({"translatedText":"hallo"})", 200, "application/json");
  g.sendsourcelang = "en";
  g.sendtargetlang = "de";
  g.inthegame = true;
  // The translation switch is the last entry.
  script({keys({SDLK_END}), idle(), keys({SDLK_RETURN}), idle(), keys({SDLK_ESCAPE})});
  frontend::option();
  EXPECT_TRUE(g.should_translate);
  EXPECT_EQ(writes_, 0);
  std::thread(send_private_message, "hello", "bob").join();
  EXPECT_TRUE(server_.wait_for(1, "/pm bob hallo").has_value());
  g.should_translate = false;
}

// From the main menu, before any match, the settings open as a screen of
// their own: named, and a change is saved as in a match.
TEST_F(settings_menu_test, OpenedFromTheMainMenuBeforeAMatch) {
  g.inthegame = false;
  g.usesub = 1;
  // No match: no world update runs the frame script; the player answers
  // what is heard.
  std::thread player([this] {
    if (!speech_.wait_for("Settings")) return;
    testsupport::push_key(SDLK_RETURN);
    speech_.wait_for("Walk with the arrow keys: off");
    testsupport::push_key(SDLK_ESCAPE);
  });
  frontend::option();
  player.join();
  EXPECT_TRUE(speech_.wait_for("Settings", 0ms));
  EXPECT_TRUE(speech_.wait_for("Walk with the arrow keys: off", 0ms));
  EXPECT_EQ(g.usesub, 0);
  EXPECT_EQ(stored("usesub"), 0);
  EXPECT_EQ(open_menu_depth(), 0);
  EXPECT_TRUE(sent().empty());
}

// The sound card and the microphone are kept as the player chose them,
// also one this machine does not list (another machine's, or one
// unplugged): the sound card by name, "Default" when none is chosen; the
// microphone by its index, a text that is no number as the default one.
TEST_F(settings_menu_test, SoundCardAndMicrophoneAreKeptAsChosen) {
  const setting_entry& card = entry("soundcard");
  card.set_text("Headset of another machine");
  EXPECT_EQ(g.soundcard, std::optional<std::string>("Headset of another machine"));
  EXPECT_EQ(setting_text(card), "Sound card: Headset of another machine");
  card.set_text("");
  EXPECT_FALSE(g.soundcard.has_value());
  EXPECT_EQ(setting_text(card), "Sound card: Default");

  const setting_entry& microphone = entry("inputdevice");
  microphone.set_text("3");
  EXPECT_EQ(g.inputdevice, 3);
  EXPECT_EQ(microphone.get_text(), "3");
  microphone.set_text("no number");
  EXPECT_EQ(g.inputdevice, 0);
}
