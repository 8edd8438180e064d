// The settings menu says what is true: a stored value the menu does not
// offer stays choosable, numbers between steps go to the next step and are
// said with the digits that tell them apart, the entries say the settings
// as they are after other keys or another settings menu changed them, a
// change that waits says so, and what the menu saves comes back at the next
// start and reaches the server.
#include <gtest/gtest.h>

#include <opus/opus.h>
#include <portaudio.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/menus/settings_entries.h"
#include "game/menus/settings_menu.h"
#include "game/startup/match_entry.h"
#include "game/startup/preferences.h"
#include "game/startup/voice_setup.h"
#include "game/voice/capture_restart.h"
#include "globals/globals.h"
#include "engine/sound/audio.h"
#include "menu/settings_menu.h"
#include "tests/menus/settings_fixture.h"
#include "tests/support/own_process.h"

using namespace menutest;
using nlohmann::json;

namespace {

// The frames that walk from the first entry down to the entry of `name`.
std::vector<frame> down_to(const std::string& name) {
  std::vector<frame> out{idle()};
  for (const setting_entry& e : settings_entries()) {
    if (e.name == name) return out;
    out.push_back(keys({SDLK_DOWN}));
    out.push_back(idle());
  }
  throw std::runtime_error("no entry " + name);
}

// True when `wanted` occurs in `lines` in this order (other lines between).
bool in_order(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  auto at = lines.begin();
  for (const std::string& w : wanted) {
    at = std::find(at, lines.end(), w);
    if (at == lines.end()) return false;
    ++at;
  }
  return true;
}

}  // namespace

// In a match the player walks to an entry and presses keys; a stored value
// the list lacks, a number outside the bounds or between the steps stays
// reachable while the menu is open, and a change that only a new start
// brings says so. What is said, stored and told to the server.
TEST_F(settings_menu_test, StoredValuesStayChoosableWhileTheMenuIsOpen) {
  struct row {
    std::string name;
    json start;  // set through the entry before the menu opens
    std::vector<SDL_Keycode> presses;
    json after;  // the stored value after the presses
    std::vector<std::string> says;  // in this order
    std::vector<std::string> told;
  };
  const std::string later = next_start_notice;
  const std::vector<row> rows = {
      {"voicechatwho", "everyone", {SDLK_RIGHT, SDLK_LEFT}, "everyone",
       {"Who hears my voice: my team", "Who hears my voice: everyone"},
       {"voicechatwho sameteam", "voicechatwho everyone"}},
      {"charvoice", 2, {SDLK_RETURN, SDLK_LEFT, SDLK_RIGHT}, 2,
       {"Character voice: 1", "Character voice: 2"}, {"charvoice 1", "charvoice 2"}},
      {"sound", 3, {SDLK_LEFT, SDLK_LEFT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT}, 3,
       {"Sound: 1", "Sound: 0", "Sound: 1", "Sound: 3", "Sound: 3"}, {"sound 1", "sound 0", "sound 1", "sound 3"}},
      {"bitrate", "40000", {SDLK_RIGHT, SDLK_LEFT}, 40000,
       {"Voice chat bit rate: 48000", "Voice chat bit rate: 40000"}, {}},
      {"mastervolume2", 0.35, {SDLK_RIGHT, SDLK_LEFT, SDLK_LEFT}, 0.3,
       {"Master volume: 0.4", "Master volume: 0.35", "Master volume: 0.3"}, {}},
      {"volume", 8, {SDLK_RIGHT, SDLK_LEFT}, 8, {"Voice volume: 10", "Voice volume: 8"}, {}},
      {"turningtimeelapsing", 250, {SDLK_LEFT, SDLK_RIGHT}, 250,
       {"Turning repeat in milliseconds: 200", "Turning repeat in milliseconds: 250"}, {}},
      // Only turning them off has words the server knows.
      {"itembeep", 0, {SDLK_RETURN}, 1, {"Item beeps: on", later}, {}},
      {"itembeep", 1, {SDLK_RETURN}, 0, {"Item beeps: off"}, {"itemdisable"}},
      {"buffersave", 1, {SDLK_RETURN}, 0, {"Keep the message buffers between runs: off", later}, {}},
      // Back to the value in use: nothing waits for a start.
      {"buffersave", 1, {SDLK_RETURN, SDLK_RETURN}, 1,
       {"Keep the message buffers between runs: off", later, "Keep the message buffers between runs: on"}, {}},
      // A gain stored as a float: 1.1 reads back 1.100000023841858.
      {"mastervolume2", static_cast<double>(1.1F), {SDLK_LEFT, SDLK_RIGHT}, 1.1,
       {"Master volume: 1.1", "Master volume: 1.0", "Master volume: 1.1"}, {}},
      {"mastervolume2", static_cast<double>(0.7F), {SDLK_RIGHT, SDLK_LEFT}, 0.7,
       {"Master volume: 0.7", "Master volume: 0.8", "Master volume: 0.7"}, {}},
      // Enter on a number or a list says the value again.
      {"volume", 8, {SDLK_RETURN}, 8, {"Voice volume: 8", "Voice volume: 8"}, {}},
      {"voicechatwho", "everyone", {SDLK_RETURN}, "everyone",
       {"Who hears my voice: everyone", "Who hears my voice: everyone"}, {}},
  };
  g.reinit_voicechat = [] {};  // the encoder is not what this is about
  g.inthegame = true;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name + " from " + r.start.dump());
    const setting_entry& e = entry(r.name);
    if (r.start.is_string())
      e.set_text(r.start.get<std::string>());
    else
      e.set(r.start.get<double>());
    std::vector<frame> frames = down_to(r.name);
    for (SDL_Keycode k : r.presses) {
      frames.push_back(keys({k}));
      frames.push_back(idle());
    }
    frames.push_back(keys({SDLK_ESCAPE}));
    speech_.clear();
    sent();
    script(frames);
    frontend::option();
    const json now = stored(r.name);
    if (r.after.is_number_float())
      EXPECT_NEAR(now.get<double>(), r.after.get<double>(), 1e-6);  // steps of a tenth
    else
      EXPECT_EQ(now, r.after);
    const auto lines = speech_.lines();
    EXPECT_TRUE(in_order(lines, r.says)) << testing::PrintToString(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), later), std::count(r.says.begin(), r.says.end(), later))
        << testing::PrintToString(lines);
    EXPECT_EQ(sent(), r.told);
  }
  g.buffersave = 1;
}

// Left and Right on a number between two steps go to the step below or
// above it, and the number is said with the digits that tell it from them.
TEST_F(settings_menu_test, NumbersBetweenStepsGoToTheNextStep) {
  struct row {
    std::string name;
    double start;
    std::string before;  // said before the change
    int direction;
    double after;
    std::string says;
  };
  const std::vector<row> rows = {
      {"volume", 8, "Voice volume: 8", 1, 10, "Voice volume: 10"},
      {"volume", 8, "Voice volume: 8", -1, 5, "Voice volume: 5"},
      {"volume", 12, "Voice volume: 12", 1, 15, "Voice volume: 15"},
      {"mastervolume2", 0.35, "Master volume: 0.35", 1, 0.4, "Master volume: 0.4"},
      {"mastervolume2", 0.35, "Master volume: 0.35", -1, 0.3, "Master volume: 0.3"},
      {"mastervolume2", 1.05, "Master volume: 1.05", 1, 1.1, "Master volume: 1.1"},
      {"menumusvol", -60, "Menu music volume: -60", 1, -50, "Menu music volume: -50"},
      {"turningtimeelapsing", 250, "Turning repeat in milliseconds: 250", -1, 200,
       "Turning repeat in milliseconds: 200"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name + " from " + std::to_string(r.start));
    const setting_entry& e = entry(r.name);
    e.set(r.start);
    EXPECT_EQ(setting_text(e), r.before);
    ASSERT_TRUE(change_setting(e, r.direction));
    EXPECT_NEAR(e.get(), r.after, 1e-9);
    EXPECT_NEAR(stored(r.name).get<double>(), r.after, 1e-6);
    EXPECT_EQ(setting_text(e), r.says);
  }
  // A stored value between the places said is said to as many as it takes
  // (at most six): 0.00001105 is not "0.00001".
  const setting_entry& master = entry("mastervolume2");
  master.set(0.00001105);
  EXPECT_EQ(setting_text(master), "Master volume: 0.000011");
}

// Shift+End lowers the master volume under the open menu; coming back to
// its entry says the new volume.
TEST_F(settings_menu_test, AnEntrySaysAVolumeChangedByTheVolumeKeys) {
  g.inthegame = true;
  entry("mastervolume2").set(0.8);
  std::vector<frame> frames = down_to("mastervolume2");
  frames.insert(frames.end(), {shifted({SDLK_END}), idle(), keys({SDLK_DOWN}), idle(), keys({SDLK_UP}), idle(),
                               keys({SDLK_ESCAPE})});
  speech_.clear();
  script(frames);
  frontend::option();
  EXPECT_NEAR(g.mastervolume2, 0.7, 1e-9);
  const auto lines = speech_.lines();
  ASSERT_FALSE(lines.empty());
  const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
    return l.starts_with("Master volume: ");
  });
  ASSERT_NE(last, lines.rend());
  EXPECT_EQ(*last, "Master volume: 0.7") << testing::PrintToString(lines);
}

// On a machine where no sound device opens, the master volume the menu
// says is the one saved and the one the next start says: nothing plays
// it, but it is the player's choice all the same.
TEST_F(settings_menu_test, WithoutASoundDeviceTheMasterVolumeIsSavedAsTheMenuSaysIt) {
  // ALSA only, its default device on a card no machine has. OpenAL Soft
  // reads its drivers once per process: the menu is walked in a process of
  // its own, started with them.
  testsupport::temp_dir dir;
  const auto alsa_conf = dir / "asound.conf";
  testsupport::write_file(alsa_conf, "pcm.!default {\n  type hw\n  card 99\n}\n");
  const auto was = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto drivers = was("ALSOFT_DRIVERS"), alsa = was("ALSA_CONFIG_PATH");
  setenv("ALSOFT_DRIVERS", "alsa", 1);
  setenv("ALSA_CONFIG_PATH", alsa_conf.c_str(), 1);
  testsupport::expect_in_own_process([&] {
    if (open_audio()) {
      std::fprintf(stderr, "a sound device opened\n");
      return false;
    }
    const auto last_said = [this] {
      const auto lines = speech_.lines();
      const auto l = std::find_if(lines.rbegin(), lines.rend(),
                                  [](const std::string& t) { return t.starts_with("Master volume: "); });
      return l == lines.rend() ? std::string() : *l;
    };
    g.inthegame = true;
    entry("mastervolume2").set(0.5);
    std::vector<frame> frames = down_to("mastervolume2");
    frames.insert(frames.end(), {keys({SDLK_RIGHT}), idle(), keys({SDLK_ESCAPE})});
    script(frames);
    frontend::option();
    const std::string said = last_said();
    const json kept = stored("mastervolume2");
    // As at a new start: the start value, then the file; the menu says it.
    g.mastervolume = g.mastervolume2 = 1.1;
    readprefs();
    speech_.clear();
    frames = down_to("mastervolume2");
    frames.push_back(keys({SDLK_ESCAPE}));
    script(frames);
    frontend::option();
    const std::string said_again = last_said();
    const bool ok = said == "Master volume: 0.6" && kept.is_number() && std::abs(kept.get<double>() - 0.6) < 1e-6 &&
                    said_again == "Master volume: 0.6";
    if (!ok)
      std::fprintf(stderr, "said \"%s\", saved %s, said after the restart \"%s\"\n", said.c_str(), kept.dump().c_str(),
                   said_again.c_str());
    return ok;
  });
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  };
  restore("ALSOFT_DRIVERS", drivers);
  restore("ALSA_CONFIG_PATH", alsa);
}

// The server opens the menu again inside the open one; the inner menu turns
// the first switch off. Back in the outer menu, its entry says "off".
TEST_F(settings_menu_test, TheOuterMenuSaysWhatANestedOneChanged) {
  g.inthegame = true;
  g.usesub = 1;
  server_.send(0, "opensettings");
  speech_.clear();
  script({idle(), act([this] { apply_next(0); }), keys({SDLK_RETURN}), idle(), keys({SDLK_ESCAPE}), idle(), idle(),
          idle(), keys({SDLK_ESCAPE})});
  frontend::option();
  EXPECT_EQ(g.usesub, 0);
  EXPECT_EQ(stored("usesub"), 0);
  const auto lines = speech_.lines();
  const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
    return l.starts_with("Walk with the arrow keys: ");
  });
  ASSERT_NE(last, lines.rend());
  EXPECT_EQ(*last, "Walk with the arrow keys: off") << testing::PrintToString(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Settings"), 3) << "opened, nested, and back: "
                                                                    << testing::PrintToString(lines);
  g.usesub = 1;
}

// The four voice chat switches are saved by the menu, read back at the next
// start and told to the server at match entry.
TEST_F(settings_menu_test, VoiceChatSwitchesComeBackAfterARestart) {
  for (const char* name : {"voicechatteam", "voicechatmap", "voicechatgroup", "voicechatfriend"})
    ASSERT_TRUE(change_setting(entry(name), 0)) << name;
  EXPECT_EQ(stored("voicechatteam"), 1);
  EXPECT_EQ(stored("voicechatmap"), 0);
  // As at a new start: the fields at their start values, then the file.
  g.voicechatteam = 0;
  g.voicechatmap = 1;
  g.voicechatgroup = 0;
  g.voicechatfriend = 0;
  readprefs();
  EXPECT_EQ(g.voicechatteam, 1);
  EXPECT_EQ(g.voicechatmap, 0);
  EXPECT_EQ(g.voicechatgroup, 1);
  EXPECT_EQ(g.voicechatfriend, 1);

  sent();
  g.netloop = [](bool, bool) { throw stop_frames{}; };
  EXPECT_THROW(game(true), stop_frames);
  const auto requests = sent();
  for (const char* told : {"voicechatteam 1", "voicechatmap 0", "voicechatgroup 1", "voicechatfriend 1"})
    EXPECT_NE(std::find(requests.begin(), requests.end(), told), requests.end()) << told;
  g.voicechatteam = 0;
  g.voicechatmap = 1;
  g.voicechatgroup = 0;
  g.voicechatfriend = 0;
}

// The language of the game's texts is the server's to choose: the menu has
// no entry that would promise to change it; the stored one is kept.
TEST_F(settings_menu_test, TheGamesLanguageHasNoEntryAndIsKept) {
  EXPECT_EQ(find_setting("lang"), nullptr);
  g.lang = "de";
  ASSERT_TRUE(change_setting(entry("qturn"), 0));
  EXPECT_EQ(stored("lang"), "de");
  g.lang = "en";
}

// A new sample rate waits for the next start, as the menu says, also when
// a new bit rate restarts voice chat meanwhile: the encoder and the rate
// told at match entry stay those voice runs at.
TEST_F(settings_menu_test, ASampleRateChangeWaitsForTheNextStart) {
  g.samplerate = 48000;
  g.bitrate = 32000;
  g.reinit_voicechat = reinit_voicechat;
  reinit_voicechat();  // voice set up as at start-up
  const setting_entry& rate = entry("samplerate");
  ASSERT_TRUE(change_setting(rate, -1));
  EXPECT_EQ(stored("samplerate"), 24000);
  ASSERT_TRUE(change_setting(entry("bitrate"), 1));
  opus_int32 encoding_at = 0;
  ASSERT_EQ(opus_encoder_ctl(voice.opus_encoder, OPUS_GET_SAMPLE_RATE(&encoding_at)), OPUS_OK);
  EXPECT_EQ(encoding_at, 48000);
  EXPECT_EQ(setting_text(rate), "Voice sample rate: 24000");

  sent();
  g.netloop = [](bool, bool) { throw stop_frames{}; };
  EXPECT_THROW(game(true), stop_frames);
  const auto requests = sent();
  ASSERT_FALSE(requests.empty());
  EXPECT_TRUE(requests.front().starts_with("spawn_player ")) << requests.front();
  EXPECT_TRUE(requests.front().ends_with(" 48000")) << requests.front();
  if (voice.pstream) Pa_CloseStream(voice.pstream);
  voice.pstream = nullptr;
  g.samplerate = 48000;
}
