// The modal run: keys, results, speech, search, volume keys, callbacks that
// change the menu, nested runs and failures passing through.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/input/events.h"
#include "engine/sound/audio.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_pack.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "menu/frontend_menu.h"
#include "menu/menu.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/temp_dirs.h"

namespace {

using menutest::act;
using menutest::idle;
using menutest::keys;
using menutest::menu_env;
using menutest::script;
using menutest::shifted;
using sorvel::menu;

std::vector<std::string> lines_after(const menu_env& env, std::size_t skip) {
  auto all = env.speech.lines();
  if (skip >= all.size()) return {};
  return {all.begin() + static_cast<long>(skip), all.end()};
}

void fill(menu& m, std::initializer_list<const char*> texts) {
  for (const char* t : texts) m.add_item_tts(t, std::string("name-") + t);
}

TEST(MenuRun, EnterGivesTheOneBasedIndexAndEscapeZero) {
  menu_env env;
  struct row {
    const char* what;
    std::vector<menutest::step> steps;
    int start;
    int expected;
  };
  const std::vector<row> rows = {
      {"enter on the first", {keys({SDLK_RETURN})}, 0, 1},
      {"keypad enter", {keys({SDLK_KP_ENTER})}, 0, 1},
      {"down then enter", {keys({SDLK_DOWN}), keys({SDLK_RETURN})}, 0, 2},
      {"end then enter", {keys({SDLK_END}), keys({SDLK_RETURN})}, 0, 3},
      {"home from the last", {keys({SDLK_HOME}), keys({SDLK_RETURN})}, 2, 1},
      {"up at the top stays", {keys({SDLK_UP}), keys({SDLK_RETURN})}, 0, 1},
      {"down at the bottom stays", {keys({SDLK_DOWN}), keys({SDLK_RETURN})}, 2, 3},
      {"escape", {keys({SDLK_ESCAPE})}, 1, 0},
      {"no selection: enter chooses nothing, down takes the first",
       {keys({SDLK_RETURN}), keys({SDLK_DOWN}), keys({SDLK_RETURN})}, -1, 1},
      {"no selection: up takes the last", {keys({SDLK_UP}), keys({SDLK_RETURN})}, -1, 3},
      {"the entry under enter removed in the same frame",
       {keys({SDLK_END}), keys({SDLK_RETURN}),
        act([](menu& self) { self.items.erase(self.items.begin() + 1, self.items.end()); })},
       0,
       0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    menu m;
    fill(m, {"Alpha", "Beta", "Gamma"});
    script(m, r.steps);
    EXPECT_EQ(m.run("Pick one", true, r.start), r.expected);
  }
}

TEST(MenuRun, WrappingAndOneEntryMenus) {
  menu_env env;
  menu m({.wrap = true});
  fill(m, {"Alpha", "Beta", "Gamma"});
  script(m, {keys({SDLK_UP}), keys({SDLK_RETURN})});
  EXPECT_EQ(m.run("", true, 0), 3);
  script(m, {keys({SDLK_DOWN}), keys({SDLK_RETURN})});
  EXPECT_EQ(m.run("", true, 2), 1);

  menu single;
  fill(single, {"Only"});
  script(single, {keys({SDLK_DOWN}), keys({SDLK_UP}), keys({SDLK_RETURN})});
  const std::size_t before = env.speech.lines().size();
  EXPECT_EQ(single.run("", true, 0), 1);
  EXPECT_TRUE(single.wrap);
  EXPECT_EQ(lines_after(env, before), (std::vector<std::string>{"Only", "Only"}));

  // With nothing selected (a notice with one entry) each key says it too.
  for (SDL_Keycode first : {SDLK_DOWN, SDLK_UP}) {
    SCOPED_TRACE(first == SDLK_DOWN ? "down first" : "up first");
    menu notice;
    fill(notice, {"Cancel"});
    script(notice, {keys({first}), keys({SDLK_DOWN}), keys({SDLK_UP}), keys({SDLK_ESCAPE})});
    const std::size_t at = env.speech.lines().size();
    notice.run("Loading", true, -1);
    EXPECT_EQ(lines_after(env, at), (std::vector<std::string>{"Loading", "Cancel", "Cancel", "Cancel"}));
  }
}

TEST(MenuRun, DisabledEntryIsNotChosenAndAnEmptyMenuReturnsAtOnce) {
  menu_env env;
  menu m;
  m.add_item_tts("Locked", "locked", false);
  m.add_item_tts("Open", "open");
  script(m, {keys({SDLK_RETURN}), keys({SDLK_DOWN}), keys({SDLK_RETURN})});
  EXPECT_EQ(m.run("", true, 0), 2);

  env.speech.clear();
  menu empty;
  const auto result = empty.run("Nothing here");
  EXPECT_TRUE(result.nothing);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(env.speech.lines().empty());
}

TEST(MenuRun, ReturnTypeObjectGivesTheEntry) {
  menu_env env;
  menu m({.return_type = sorvel::menu_object});
  fill(m, {"Alpha", "Beta"});
  script(m, {keys({SDLK_DOWN}), keys({SDLK_RETURN})});
  const auto result = m.run("");
  ASSERT_TRUE(result.item);
  EXPECT_EQ(result.item->name, "name-Beta");
  EXPECT_EQ(result.index, 2);
}

TEST(MenuRun, IntroAndEntriesAreSpokenExactly) {
  menu_env env;
  menu m;
  fill(m, {"Yes", "No"});
  script(m, {keys({SDLK_DOWN}), keys({SDLK_DOWN}), keys({SDLK_UP}), keys({SDLK_ESCAPE})});
  EXPECT_EQ(m.run("Do you agree?", true, 0), 0);
  // The second Down runs against the end: only the edge sound, no speech.
  EXPECT_EQ(env.speech.lines(), (std::vector<std::string>{"Do you agree?", "Yes", "No", "Yes"}));

  env.speech.clear();
  m.announce_position_info = true;
  script(m, {keys({SDLK_DOWN}), keys({SDLK_ESCAPE})});
  m.run("Do you agree?", true, 0);
  EXPECT_EQ(env.speech.lines(), (std::vector<std::string>{"Do you agree?", "Yes. 1 of 2", "No. 2 of 2"}));

  // Without a selection only the intro is spoken; the front-end name of the
  // option works the same; a sound entry gets no position suffix.
  env.speech.clear();
  menu f;
  f.speak_position_information = true;
  fill(f, {"Left", "Right"});
  f.add_item("beep.ogg", "beep");
  script(f, {keys({SDLK_DOWN}), keys({SDLK_END}), keys({SDLK_ESCAPE})});
  f.run("Which way?", true, -1);
  EXPECT_EQ(env.speech.lines(), (std::vector<std::string>{"Which way?", "Left. 1 of 3"}));

  // Coming back with "prevmenu" says nothing and keeps the position.
  env.speech.clear();
  script(m, {keys({SDLK_RETURN})});
  m.position = 1;
  EXPECT_EQ(m.run("prevmenu"), 2);
  EXPECT_TRUE(env.speech.lines().empty());
}

TEST(MenuRun, FirstLetterSearchStepsThroughMatchesAndWraps) {
  menu_env env;
  menu m;
  fill(m, {"Save", "Settings", "Exit"});
  auto pause = act([](menu& self) { self.last_input_time = 0; });  // more than a second ago
  int chosen_after_pause = 0;
  // A key pushed in one frame is searched in the next one, after that
  // frame's callback: the position is read one idle frame later.
  script(m, {keys({SDLK_s}), keys({SDLK_s}), keys({SDLK_s}), pause, keys({SDLK_s}), idle(),
             act([&](menu& self) { chosen_after_pause = self.position; }), pause, keys({SDLK_s}),
             keys({SDLK_e}), keys({SDLK_z}), keys({SDLK_ESCAPE})});
  m.run("", true, 2);
  EXPECT_EQ(chosen_after_pause, 1);
  EXPECT_EQ(m.position, 1);
  // From Exit: s Save; s Settings; s wraps to Save; after a pause s goes on
  // to Settings; after another pause s goes on, wrapping to Save; e makes
  // "se": Settings; z matches nothing and says nothing.
  EXPECT_EQ(env.speech.lines(),
            (std::vector<std::string>{"Save", "Settings", "Save", "Settings", "Save", "Settings"}));

  menu off;
  fill(off, {"Save", "Settings"});
  off.enable_first_letter_navigation = false;
  script(off, {keys({SDLK_s}), keys({SDLK_RETURN})});
  EXPECT_EQ(off.run("", true, -1), 0);  // Enter with no selection chooses nothing
  EXPECT_EQ(off.position, -1);
}

// Letters typed within the pause: a prefix while entries go on with it;
// a letter that no entry goes on with starts a search of its own.
TEST(MenuRun, TypedLettersFindAPrefixOrStartAgainWithTheLastLetter) {
  struct typed {
    std::vector<SDL_Keycode> letters;
    std::vector<std::string> spoken;
  };
  const typed cases[] = {
      {{SDLK_r, SDLK_s}, {"Resume", "Save"}},
      {{SDLK_s, SDLK_e, SDLK_t}, {"Save", "Settings", "Settings"}},
      {{SDLK_s, SDLK_a}, {"Save", "Save"}},
      {{SDLK_e, SDLK_x}, {"Exit", "Exit"}},
      {{SDLK_s, SDLK_e, SDLK_r}, {"Save", "Settings", "Resume"}},
      {{SDLK_s, SDLK_z}, {"Save"}},  // no entry starts with "z" either
  };
  for (const typed& t : cases) {
    menu_env env;
    menu m;
    fill(m, {"Resume", "Save", "Settings", "Exit"});
    m.input_timeout = 3600;  // a busy machine's frames are still "quick" typing
    std::vector<menutest::step> steps;
    for (SDL_Keycode letter : t.letters) steps.push_back(keys({letter}));
    steps.push_back(keys({SDLK_ESCAPE}));
    script(m, steps);
    m.run("", true, 3);
    EXPECT_EQ(env.speech.lines(), t.spoken) << "typed " << t.letters.size() << " letters, first "
                                            << SDL_GetKeyName(t.letters.front());
  }
}

// Latin-1 letters are keys of their own: "é" finds entries that start with
// "É" or "é" alike, and a text of other scripts is passed over untouched.
TEST(MenuRun, AccentedLettersFindEntriesOfEitherCase) {
  menu_env env;
  menu m;
  fill(m, {"Zoo", "\u00c9lan", "\u65e5\u672c", "\u00e9cole", "\u00c4rger", "\U0001f600 smile"});
  m.input_timeout = 3600;  // a busy machine's frames are still "quick" typing
  script(m, {keys({0xE9}), keys({0xE9}), keys({0xE4}), keys({SDLK_ESCAPE})});
  m.run("", true, 0);
  EXPECT_EQ(env.speech.lines(), (std::vector<std::string>{"\u00c9lan", "\u00e9cole", "\u00c4rger"}));
  // Each entry's first character whole, small: one, two, three or four bytes.
  EXPECT_EQ(m.first_letters,
            (std::vector<std::string>{"z", "\u00e9", "\u65e5", "\u00e9", "\u00e4", "\U0001f600"}));
}

TEST(MenuRun, MasterVolumeKeysStepTheGainAndSaveIt) {
  menu_env env;
  int saves = 0;
  g.writeprefs = [&] { ++saves; };
  g.mastervolume = g.mastervolume2 = 1.1;
  menu m;
  fill(m, {"Alpha"});
  std::vector<menutest::step> steps(12, shifted(SDLK_END));
  script(m, steps);
  m.run("", true, 0);
  EXPECT_LT(g.mastervolume, 0.1);
  EXPECT_GE(g.mastervolume, 0.0);
  EXPECT_EQ(g.mastervolume, g.mastervolume2);
  EXPECT_EQ(saves, 11);
  EXPECT_EQ(env.speech.lines(), (std::vector<std::string>{"game sounds muted", "game sounds muted"}));
  EXPECT_EQ(m.position, 0);  // Shift+End changes the volume, not the position

  env.speech.clear();
  // One press past the top changes nothing and says so again.
  script(m, std::vector<menutest::step>(12, shifted(SDLK_HOME)));
  m.run("prevmenu");
  EXPECT_DOUBLE_EQ(g.mastervolume, 1.1);
  EXPECT_DOUBLE_EQ(g.mastervolume2, 1.1);
  EXPECT_EQ(saves, 22);
  EXPECT_EQ(env.speech.lines(), (std::vector<std::string>{"max volume", "max volume"}));
  g.writeprefs = nullptr;
}

TEST(MenuRun, PageKeysStepMusicAndItemSoundVolumesWithinTheirRange) {
  menu_env env;
  testsupport::temp_dir dir;
  const std::vector<std::string> names = {"music.ogg", "door.ogg", "bell.ogg"};
  testsupport::write_sound_folder(dir.path(), names);
  std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
  for (const auto& name : names) {
    const std::string bytes = testsupport::read_file(dir / name);
    files.emplace_back(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
  }
  write_sound_pack((dir / "sounds.dat").string(), files, "menu test key");
  set_sound_storage((dir / "sounds.dat").string());
  ASSERT_TRUE(set_sound_decryption_key("menu test key"));

  int saves = 0;
  g.writeprefs = [&] { ++saves; };
  g.menumusvol = -30;
  menu m({.music = "music.ogg"});
  m.add_item("door.ogg", "door");
  m.add_item("bell.ogg", "bell");
  float item_volume_after_move = 1;
  int saves_at_limits = 0;
  script(m, {keys({SDLK_DOWN}), keys({SDLK_PAGEDOWN}), keys({SDLK_PAGEDOWN}), keys({SDLK_PAGEDOWN}),
             keys({SDLK_UP}), idle(), act([&](menu&) { item_volume_after_move = g.s.volume; }),
             act([&](menu&) {
               // At the ends the volume stays, but Page Up still saves it.
               saves_at_limits = saves;
               g.mus->volume = 0;
               g.s.volume = -50;
             }),
             keys({SDLK_PAGEUP}), idle(), act([&](menu&) {
               EXPECT_EQ(float(g.mus->volume), 0.0f);
               EXPECT_EQ(g.menumusvol, 0);
               EXPECT_EQ(float(g.s.volume), -49.0f);
               g.mus->volume = -50;
             }),
             keys({SDLK_PAGEDOWN}), idle()});
  m.run("", true, 0);
  ASSERT_TRUE(g.mus && g.mus->loaded());
  // The next entry's sound keeps the volume the previous one was given.
  EXPECT_EQ(item_volume_after_move, -3.0f);
  EXPECT_EQ(saves_at_limits, 3);
  EXPECT_EQ(saves, 5);
  EXPECT_EQ(float(g.mus->volume), -50.0f);
  EXPECT_EQ(g.menumusvol, -50);
  EXPECT_EQ(float(g.s.volume), -50.0f);

  // The menu music as a menu naming `music` hears it while it is open.
  struct heard_music {
    bool playing = false;
    float volume = 1;
    ALint buffer = 0;
  };
  auto open_menu_with = [](const std::string& music) {
    menu next({.music = music});
    next.add_item("door.ogg", "door");
    heard_music heard;
    script(next, {act([&](menu&) {
                    heard.playing = g.mus->player.playing();
                    heard.volume = g.mus->volume;
                    al.alGetSourcei(g.mus->player.source, AL_BUFFER, &heard.buffer);
                  }),
                  keys({SDLK_ESCAPE})});
    next.run("", true, 0);
    return heard;
  };

  // Music stopped meanwhile starts again, at the menu music volume, when
  // the next menu opens: the music loaded, whatever that menu names.
  ALint music_buffer = 0;
  al.alGetSourcei(g.mus->player.source, AL_BUFFER, &music_buffer);
  ASSERT_TRUE(g.mus->stop());
  g.menumusvol = -20;
  heard_music heard = open_menu_with("bell.ogg");
  EXPECT_TRUE(heard.playing);
  EXPECT_EQ(heard.volume, -20.0f);
  EXPECT_EQ(heard.buffer, music_buffer);

  // Music that plays when a menu naming other music opens goes on
  // untouched: neither changed nor set to the menu music volume.
  ASSERT_TRUE(g.mus->player.playing());
  g.mus->volume = -35;
  heard = open_menu_with("door.ogg");
  EXPECT_TRUE(heard.playing);
  EXPECT_EQ(heard.volume, -35.0f);
  EXPECT_EQ(heard.buffer, music_buffer);
  g.writeprefs = nullptr;
}

TEST(MenuRun, ControllerHatMovesChoosesAndCancels) {
  menu_env env;
  testsupport::virtual_joystick pad;
  // The hat is a state, not an event: each scripted frame sets it in the
  // callback, and the menu reads it later in the same frame.
  auto hat = [&pad](Uint8 value, int sleep_ms = 0) {
    return act([&pad, value, sleep_ms](menu&) {
      pad.set_hat(0, value);
      std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms));
    });
  };
  struct row {
    const char* what;
    Uint8 last;  // the hat pushed to choose or cancel
    int expected;
  };
  for (const row& r : {row{"hat right chooses", SDL_HAT_RIGHT, 3}, row{"hat left cancels", SDL_HAT_LEFT, 0}}) {
    SCOPED_TRACE(r.what);
    env.speech.clear();
    menu m;
    fill(m, {"Alpha", "Beta", "Gamma"});
    std::vector<int> positions;
    auto note = act([&positions](menu& self) { positions.push_back(self.position); });
    std::thread release;
    auto press_and_release_later = act([&](menu&) {
      // The menu waits with the hat held; it only goes on once it is centred.
      pad.set_hat(0, r.last);
      release = std::thread([&pad] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pad.set_hat(0, SDL_HAT_CENTERED);
      });
    });
    // Held down: one move, then no other until 180 ms have passed; centred
    // and pushed again: the next move comes at once.
    script(m, {hat(SDL_HAT_DOWN, 5), note, hat(SDL_HAT_CENTERED), hat(SDL_HAT_DOWN, 5), note,
               hat(SDL_HAT_CENTERED), press_and_release_later});
    const auto started = std::chrono::steady_clock::now();
    const int result = m.run("", true, 0);
    const auto waited = std::chrono::steady_clock::now() - started;
    release.join();
    EXPECT_EQ(result, r.expected);
    EXPECT_EQ(positions, (std::vector<int>{1, 2}));
    EXPECT_GE(waited, std::chrono::milliseconds(100));
    EXPECT_EQ(env.speech.lines(), (std::vector<std::string>{"Beta", "Gamma"}));
  }
}

TEST(MenuRun, CallbackThatEmptiesTheEntriesEndsTheRunWithZero) {
  menu_env env;
  for (bool allow_escape : {true, false}) {
    SCOPED_TRACE(allow_escape);
    menu m;
    fill(m, {"Alpha", "Beta"});
    m.allow_escape = allow_escape;
    script(m, {keys({SDLK_END}), act([](menu& self) {
                 self.items.clear();
                 self.first_letters.clear();
               })});
    EXPECT_EQ(m.run("", true, 0), 0);
    EXPECT_EQ(m.position, -1);
  }
}

TEST(MenuRun, EntriesReplacedWhileOpenKeepThePositionInside) {
  menu_env env;
  menu m;
  fill(m, {"A1", "A2", "A3", "A4"});
  script(m, {keys({SDLK_END}), act([](menu& self) {
               self.items.clear();
               self.add_item_tts("B1", "b1");
               self.add_item_tts("B2", "b2");
             }),
             keys({SDLK_RETURN})});
  const int result = m.run("", true, 0);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(m.get_item_name(result), "b2");
}

TEST(MenuRun, NestedRunOnTheSameObjectLeavesTheOuterMenuIntact) {
  menu_env env;
  frontend::menu m;
  m.reset(true);
  frontend::setupmenu();
  fill(m, {"Outer one", "Outer two"});
  m.sndtxt = "outer";
  int inner_result = -1;
  std::string inner_name;
  auto open_inner = act([&](menu& self) {
    // A server message handled inside the callback opens another menu on
    // the shared object, as the game does.
    self.reset(true);
    frontend::setupmenu(true);
    self.sndtxt = "inner";
    fill(self, {"Inner one", "Inner two", "Inner three"});
    script(self, {keys({SDLK_UP}), keys({SDLK_RETURN})});
    inner_result = self.run("Inner question");
    inner_name = self.get_item_name(inner_result);
  });
  script(m, {open_inner, keys({SDLK_DOWN}), keys({SDLK_RETURN})});
  const int outer_result = m.run("Outer question");
  EXPECT_EQ(inner_result, 3);
  EXPECT_EQ(inner_name, "name-Inner three");
  EXPECT_EQ(outer_result, 2);
  EXPECT_EQ(m.get_item_name(outer_result), "name-Outer two");
  EXPECT_EQ(m.sndtxt, "outer");
  EXPECT_FALSE(m.wrap);
  EXPECT_EQ(m.items.size(), 2u);
  // Back from the inner menu, the outer one says again what it is and
  // where the player stands before the next key.
  const auto lines = env.speech.lines();
  const auto inner_choice = std::find(lines.begin(), lines.end(), "Inner three");
  ASSERT_NE(inner_choice, lines.end());
  EXPECT_EQ(std::vector<std::string>(std::next(inner_choice), lines.end()),
            (std::vector<std::string>{"Outer question", "Outer one", "Outer two"}));
}

TEST(MenuRun, UnwindingFailuresPassThroughUntouched) {
  menu_env env;
  menu m;
  fill(m, {"Alpha"});
  m.callback2 = [] { throw unwind_to_login{}; };
  EXPECT_THROW(m.run("Question"), unwind_to_login);
  m.callback2 = [] { throw std::runtime_error("broken callback"); };
  EXPECT_THROW(m.run("Question"), std::runtime_error);
}

TEST(MenuRun, MissingMenuSoundsAreSkipped) {
  menu_env env;
  menu m({.click_sound = "no-such-click.ogg",
          .enter_sound = "no-such-enter.ogg",
          .edge_sound = "no-such-edge.ogg",
          .open_sound = "no-such-open.ogg",
          .escape_sound = "no-such-escape.ogg"});
  fill(m, {"Alpha", "Beta"});
  m.add_item("no-such-item.ogg", "item");
  script(m, {keys({SDLK_UP}), keys({SDLK_END}), keys({SDLK_RETURN})});
  EXPECT_EQ(m.run("Question"), 3);
}

}  // namespace
