// How the shared state comes to be: built once, on request, without touching
// devices or files, with its timers running from that moment and its
// lower-module fields bound to the engine.
#include <gtest/gtest.h>

#include <AL/alc.h>
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "engine/timer/timer.h"
#include "globals/globals.h"
#include "tests/support/sdl_input.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"

namespace {

namespace fs = std::filesystem;

// Each test starts before the record exists, as a process does.
struct fresh_record : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { reset_globals(); }
};
// This initializer runs during static initialisation, before the tests start, so the listener is
// in place for the first of them. It joins gtest's global list and so acts for each test in the
// same program, whatever its suite. gtest takes ownership of an appended listener, which is why
// the new has no delete here.
[[maybe_unused]] const bool fresh_record_installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new fresh_record);
  return true;
}();

std::atomic<std::int64_t> fake_ms{1'000'000};
std::chrono::steady_clock::time_point fake_clock() {
  return std::chrono::steady_clock::time_point(std::chrono::milliseconds(fake_ms.load()));
}

TEST(Construction, BuiltOnceAndTheSameRecordEverywhere) {
  testsupport::settings_dir settings;
  EXPECT_FALSE(globals_built());

  globals_t* first = nullptr;
  globals_t* second = nullptr;
  std::thread a([&] { first = &build_globals(); });
  std::thread b([&] { second = &build_globals(); });
  a.join();
  b.join();
  EXPECT_TRUE(globals_built());
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, &g);

  // A later call builds nothing again: what was written stays.
  g.mapname = "lobby";
  g.weapons.push_back("punch");
  // A rebuilt record would have a timer near zero again. The check below asks for at least 5000,
  // not exactly 5000, because no fake clock is set in this test and time goes on after force.
  g.pingtimer.force(5000);
  EXPECT_EQ(&build_globals(), &g);
  EXPECT_EQ(g.mapname, "lobby");
  EXPECT_EQ(g.weapons, std::vector<std::string>{"punch"});
  EXPECT_GE(g.pingtimer.elapsed(), 5000);
}

TEST(Construction, OpensNoDeviceAndWritesNoFile) {
  testsupport::settings_dir settings;
  testsupport::program_dir program;
  build_globals();

  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EXPECT_TRUE(fs::is_empty(settings.path()));
  EXPECT_TRUE(fs::is_empty(program.path()));
  EXPECT_FALSE(g.stick.connected());
}

TEST(Construction, TimersCountFromConstruction) {
  testsupport::settings_dir settings;
  // The fake clock must be in place before the record is built: the timers take their starting
  // moment in construction, and a start read from another clock would not lie 7000 ms behind
  // fake_ms.
  timer::set_clock(&fake_clock);
  build_globals();
  fake_ms += 7000;

  // Pointers, not copies, keep the table on the record's own timers. The fake time stands still
  // except for the step above, for example from 1,000,000 to 1,007,000 ms, so each timer has to
  // show exactly 7000; one started later would show less.
  const std::vector<std::pair<const char*, const timer*>> timers = {
      {"pingtimer", &g.pingtimer},
      {"falltimer", &g.falltimer},
      {"jumptimer", &g.jumptimer},
      {"firetimer", &g.firetimer},
      {"firetimer2", &g.firetimer2},
      {"movetimer", &g.movetimer},
      {"xtimer", &g.xtimer},
      {"weapondrawtimer", &g.weapondrawtimer},
      {"loldietimer", &g.loldietimer},
      {"fupdatetimer", &g.fupdatetimer},
      {"tabtimer", &g.tabtimer},
      {"stopaimtimer", &g.stopaimtimer},
      {"voicepresstimer", &g.voicepresstimer},
      {"voicepresstimer2", &g.voicepresstimer2},
      {"parachutesoundtimer", &g.parachutesoundtimer},
      {"tracktimer", &g.tracktimer},
      {"track2timer", &g.track2timer},
      {"stopwalktimer", &g.stopwalktimer},
      {"cannotexittimer", &g.cannotexittimer},
      {"standingtimer", &g.standingtimer},
      {"drawtimer", &g.drawtimer},
      {"sonartimer", &g.sonartimer},
      {"wallhittimer", &g.wallhittimer},
      {"pcleartimer", &g.pcleartimer},
  };
  for (const auto& [name, t] : timers) EXPECT_EQ(t->elapsed(), 7000) << name;

  // So the first shot of the first match needs no wait.
  EXPECT_GE(g.firetimer.elapsed(), g.firetime);
  g.firetimer.restart();
  EXPECT_EQ(g.firetimer.elapsed(), 0);
  EXPECT_EQ(g.jumptimer.elapsed(), 7000);
  // The clock is set for the timer class, not for one record, so building a new record is no
  // substitute for undoing it here.
  timer::set_clock(nullptr);
}

TEST(Construction, KeyRepeatObjectsWatchTheirKeys) {
  testsupport::settings_dir settings;
  build_globals();
  const std::vector<std::pair<const key_hold*, int>> keys = {
      {&g.ka, SDLK_a},           {&g.kd, SDLK_d},         {&g.kw, SDLK_w},
      {&g.ks, SDLK_s},           {&g.kleft, SDLK_LEFT},   {&g.kright, SDLK_RIGHT},
      {&g.kup, SDLK_UP},         {&g.kdown, SDLK_DOWN},   {&g.kpgup, SDLK_PAGEUP},
      {&g.kpgdn, SDLK_PAGEDOWN}, {&g.kp9, SDLK_KP_9},     {&g.kp7, SDLK_KP_7},
  };
  for (const auto& [hold, key] : keys) EXPECT_EQ(hold->key(), key) << SDL_GetKeyName(key);
}

TEST(Construction, FrameFieldsFollowTheInputPump) {
  testsupport::settings_dir settings;
  build_globals();
  testsupport::sdl_session sdl;

  testsupport::push_mouse_button(SDL_BUTTON_LEFT, true);
  testsupport::push_key_down(SDLK_i);
  process_events();
  ASSERT_FALSE(g.lastevents.empty());
  // Equal addresses show that the record refers to the pump's own list; a copy holding the same
  // events would fail.
  EXPECT_EQ(&g.lastevents, &lastevents());
  EXPECT_EQ(g.current_scancode, SDL_SCANCODE_I);

  process_events();
  EXPECT_NE(g.current_scancode, SDL_SCANCODE_I);
}

TEST(Construction, LastSpokenTextIsTheSpeechModules) {
  testsupport::settings_dir settings;
  testsupport::speech_log log;
  build_globals();
  speak("Connection lost from the server.");
  EXPECT_EQ(g.last_spoken_text(), "Connection lost from the server.");
}

TEST(Construction, BufferModuleWorksOnTheRecordsList) {
  testsupport::settings_dir settings;
  build_globals();
  create_buffer("all");
  create_buffer("misc");
  ASSERT_EQ(g.buffers.size(), 2u);
  EXPECT_EQ(g.buffers[1].name, "misc");
  EXPECT_EQ(&buffer_list(), &g.buffers);
}

TEST(Construction, StoredOperationsKeepTheirDefaultArguments) {
  testsupport::settings_dir settings;
  build_globals();

  EXPECT_THROW(g.game(), std::bad_function_call);

  std::vector<std::string> calls;
  // The lambdas declare no defaults, and a plain std::function cannot carry them, so missing
  // arguments are filled in by the field's own type. to_string turns a bool into 1 or 0: game()
  // gives "game 1", netloop() gives "netloop 01", and serverside_menu without a position ends in
  // 0.
  g.game = [&](bool spawn) { calls.push_back("game " + std::to_string(spawn)); };
  g.reset = [&](bool resetpool) { calls.push_back("reset " + std::to_string(resetpool)); };
  g.netloop = [&](bool events, bool request) {
    calls.push_back("netloop " + std::to_string(events) + std::to_string(request));
  };
  g.serverside_menu = [&](const std::string& id, const std::string& intro, const std::string& items,
                          int pos) { calls.push_back(id + intro + items + std::to_string(pos)); };
  g.get_rain_sound = [] { return std::string("rainext.ogg"); };

  g.game();
  g.game(false);
  g.reset();
  g.netloop();
  g.netloop(true, false);
  g.serverside_menu("m", "i", "x");
  g.serverside_menu("m", "i", "x", 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"game 1", "game 0", "reset 1", "netloop 01", "netloop 10",
                                             "mix0", "mix3"}));
  EXPECT_EQ(g.get_rain_sound(), "rainext.ogg");
}

TEST(Construction, MappingsKeepTheOrderTheyWereFilledIn) {
  testsupport::settings_dir settings;
  build_globals();
  // Sorted order would be ammo, bandage, knife, pistol, so the expected list tells insertion order
  // from a sorted map. Writing 30 to ammo afterwards checks that a new value for an existing key
  // leaves its place alone.
  for (const char* item : {"pistol", "ammo", "bandage", "knife"}) g.inv[item] = 1;
  g.inv["ammo"] = 30;
  std::vector<std::string> order;
  for (const auto& [item, count] : g.inv) order.push_back(item);
  EXPECT_EQ(order, (std::vector<std::string>{"pistol", "ammo", "bandage", "knife"}));

  g.playervolumes.write([](auto& volumes) {
    volumes["zed"] = 10;
    volumes["amy"] = 90;
  });
  const auto names = g.playervolumes.read([](const auto& volumes) {
    std::vector<std::string> out;
    for (const auto& entry : volumes) out.push_back(entry.first);
    return out;
  });
  EXPECT_EQ(names, (std::vector<std::string>{"zed", "amy"}));
}

TEST(Construction, IndexMinusOneReadsTheLastEntry) {
  const std::vector<std::string> weapons = {"punch", "pistol", "rifle"};
  const std::vector<std::string> none;
  struct row {
    const std::vector<std::string>* list;
    long long index;
    const char* expected;  // nullptr: no entry
  };
  // A negative index counts from the end: with three entries -1 is 2 and -3 is 0, while -4 and 3
  // fall outside. An empty list has no last entry, so -1 finds nothing there either.
  const std::vector<row> table = {
      {&weapons, 0, "punch"},  {&weapons, 2, "rifle"}, {&weapons, -1, "rifle"},
      {&weapons, -3, "punch"}, {&weapons, 3, nullptr}, {&weapons, -4, nullptr},
      {&none, 0, nullptr},     {&none, -1, nullptr},
  };
  for (const auto& r : table) {
    const std::string* found = item_at(*r.list, r.index);
    if (r.expected == nullptr) {
      EXPECT_EQ(found, nullptr) << r.index;
    } else {
      ASSERT_NE(found, nullptr) << r.index;
      EXPECT_EQ(*found, r.expected) << r.index;
    }
  }
}

TEST(Construction, WorkerThreadsReadWhileTheFrameWrites) {
  testsupport::settings_dir settings;
  build_globals();
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    while (!stop) {
      const std::string source = g.sendsourcelang;
      // Empty is the value before the frame's first write. Beyond that only the two whole strings
      // are allowed, so a mix of both, read in the middle of a write, fails here.
      EXPECT_TRUE(source.empty() || source == "en" || source == "portuguese-brazil") << source;
      g.playervolumes.read([](const auto& volumes) {
        for (const auto& entry : volumes) EXPECT_LE(entry.second, 100);
      });
      (void)g.recording.load();
    }
  });
  // The key cycles through 50 names, so the map first grows and then has values replaced while the
  // worker walks it. i % 101 keeps each value within 0 to 100, the bound the worker checks. The
  // last i is 1999, which is odd, so the language ends as en.
  for (int i = 0; i < 2000; ++i) {
    g.sendsourcelang = (i % 2) ? "en" : "portuguese-brazil";
    g.playervolumes.write([&](auto& volumes) { volumes["p" + std::to_string(i % 50)] = i % 101; });
    g.recording = (i % 2) == 0;
  }
  // join waits for the worker's loop to see this flag; with the two lines swapped the test would
  // never end.
  stop = true;
  worker.join();
  EXPECT_EQ(g.sendsourcelang.load(), "en");
}

}  // namespace
