// The builder's choosers driven by keys: tile types with their sound
// preview, ambiences and door sounds.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/util/constants.h"
#include "game/game_module.h"
#include "game/menus/sound_choosers.h"
#include "game/menus/tile_choosers.h"
#include "game/world/mainloop.h"
#include "globals/globals.h"
#include "tests/builder/builder_fixture.h"
#include "tests/input/manual_clock.h"
#include "tests/support/sdl_input.h"

using namespace menutest;

namespace {

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const auto& i : gm.m.items) out.push_back(i.name);
  return out;
}

struct seen_list {
  std::vector<std::string> names;
  std::vector<std::string> texts;
  bool tts = true;
};

// A first frame that notes the list the chooser offers.
frame note(seen_list& seen) {
  return act([&seen] {
    seen.names = names();
    seen.texts.clear();
    for (const auto& i : gm.m.items) {
      seen.texts.push_back(i.text);
      seen.tts = seen.tts && i.is_tts;
    }
  });
}

}  // namespace

// The floor chooser offers the 115 floor types, the wall chooser the 191
// wall types, each in the catalogue's order under the same intro; Enter
// takes the focused type, End the last, Escape gives "".
TEST_F(builder_test, TileChoosersOfferTheirTypesInCatalogueOrder) {
  struct row {
    std::function<std::string()> chooser;
    std::vector<frame> keys_after;
    std::string result;
    std::size_t count;
    std::string first, last;
  };
  const std::vector<row> rows = {
      {plattypemenu, {keys({SDLK_RETURN})}, "appartment", 115, "appartment", "woodenfloor"},
      {plattypemenu, {keys({SDLK_END}), keys({SDLK_RETURN})}, "woodenfloor", 115, "appartment", "woodenfloor"},
      {plattypemenu, {keys({SDLK_ESCAPE})}, "", 115, "appartment", "woodenfloor"},
      {plattypemenuw, {keys({SDLK_DOWN}), keys({SDLK_RETURN})}, "wallbank", 191, "wallair", "wallwoodpile"},
      {plattypemenuw, {keys({SDLK_END}), keys({SDLK_RETURN})}, "wallwoodpile", 191, "wallair", "wallwoodpile"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.result);
    speech_.clear();
    seen_list seen;
    bool intro_before_list = true;
    std::vector<frame> frames = {act([&] {
      // The one network event served before the list opens.
      seen.names = names();
      intro_before_list = !speech_.lines().empty();
    })};
    frames.insert(frames.end(), r.keys_after.begin(), r.keys_after.end());
    script(frames);
    EXPECT_EQ(r.chooser(), r.result);
    EXPECT_FALSE(intro_before_list) << "the network event comes before the list opens";
    ASSERT_EQ(seen.names.size(), r.count) << "the entries are in place by then";
    EXPECT_EQ(seen.names.front(), r.first);
    EXPECT_EQ(seen.names.back(), r.last);
    for (const auto& n : seen.names) EXPECT_EQ(n.starts_with("wall"), r.count == 191) << n;
    EXPECT_EQ(speech_.lines().front(), "select platform type.");
  }
  // The catalogue's order, not the alphabet's.
  script({idle(), keys({SDLK_ESCAPE})});
  plattypemenu();
  const auto floor = names();
  const auto at = std::find(floor.begin(), floor.end(), "broken_glass");
  ASSERT_GE(std::distance(at, floor.end()), 3);
  EXPECT_EQ(*std::next(at), "chair");
  EXPECT_EQ(*std::next(at, 2), "carpet");
  EXPECT_TRUE(sent().empty());
}

// The preview on the focused type: Space plays a footstep (a wall's own
// sound) once per step interval, J the landing, N the hard landing, in that
// order within a frame. Nothing without a focused entry; sounds the pack
// lacks are skipped.
TEST_F(builder_test, TilePreviewPlaysTheFocusedTypesSounds) {
  // The step timer moves only when the test says: on a loaded machine a
  // real 250 ms passed between a step and the check that it was not due.
  manual_clock clock;
  frontend::menu m;
  m.add_item_tts("appartment", "appartment");
  m.add_item_tts("wallair", "wallair");
  m.add_item_tts("ice", "ice");
  g.movetime = 250;
  auto frame_with = [&](std::vector<SDL_Keycode> pressed, bool space) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (space) testsupport::push_key_down(SDLK_SPACE);
    for (SDL_Keycode k : pressed) testsupport::push_key(k);
    process_events();
    g.p.destroy_all();
    plm(m);
    if (space) {
      testsupport::push_key_up(SDLK_SPACE);
      process_events();
    }
    return pool_sounds();
  };
  m.position = 0;
  g.movetimer.force(250);
  const auto all = frame_with({SDLK_j, SDLK_n}, true);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(all[0].starts_with("appartmentstep") && all[0].ends_with(".ogg")) << all[0];
  const int step = all[0][14] - '0';
  EXPECT_TRUE(step >= 1 && step <= 5 && all[0].size() == 19) << all[0];
  EXPECT_EQ(all[1], "appartmentland.ogg");
  EXPECT_EQ(all[2], "appartmenthardland.ogg");
  EXPECT_LT(g.movetimer.elapsed(), 250) << "the step restarted the timer";
  EXPECT_TRUE(frame_with({}, true).empty()) << "the next step is not due yet";
  g.movetimer.force(200);
  EXPECT_TRUE(frame_with({}, true).empty());
  g.movetimer.force(1000);
  EXPECT_TRUE(frame_with({}, false).empty()) << "no Space, no step";
  EXPECT_GE(g.movetimer.elapsed(), 1000) << "the timer is not touched without Space";

  m.position = 1;
  EXPECT_EQ(frame_with({SDLK_j}, true), (std::vector<std::string>{"wallair.ogg", "wallairland.ogg"}));
  m.position = 2;  // no "ice" sounds in the pack
  g.movetimer.force(1000);
  EXPECT_TRUE(frame_with({SDLK_j, SDLK_n}, true).empty());
  EXPECT_LT(g.movetimer.elapsed(), 1000) << "a step came due even though its sound is missing";
  m.position = -1;
  g.movetimer.force(1000);
  EXPECT_TRUE(frame_with({SDLK_j, SDLK_n}, true).empty());
}

// The ambience chooser: 117 sound entries ("<name>.ogg", the bare name
// returned), wrapping at both ends, no tile preview left from a tile
// chooser before it.
TEST_F(builder_test, AmbienceChooserOffersEverySoundAndWraps) {
  struct row {
    std::vector<frame> keys_after;
    std::string result;
  };
  const std::vector<row> rows = {
      {{keys({SDLK_RETURN})}, "airport"},
      {{keys({SDLK_UP}), keys({SDLK_RETURN})}, "water_ambience2"},
      {{keys({SDLK_END}), keys({SDLK_DOWN}), keys({SDLK_RETURN})}, "airport"},
      {{keys({SDLK_ESCAPE})}, ""},
  };
  script({idle(), keys({SDLK_ESCAPE})});
  plattypemenu();
  for (const row& r : rows) {
    SCOPED_TRACE(r.result);
    seen_list seen;
    bool preview_callback = true;
    std::vector<frame> frames = {act([&] {
      note(seen).action();
      preview_callback = static_cast<bool>(gm.m.callback);
    })};
    frames.insert(frames.end(), r.keys_after.begin(), r.keys_after.end());
    script(frames);
    EXPECT_EQ(list_ambiences(), r.result);
    EXPECT_FALSE(preview_callback);
    ASSERT_EQ(seen.names.size(), 117u);
    EXPECT_FALSE(seen.tts) << "sound entries";
    EXPECT_EQ(seen.names.front(), "airport");
    EXPECT_EQ(seen.texts.front(), "airport.ogg");
    EXPECT_EQ(seen.names.back(), "water_ambience2");
  }
  EXPECT_TRUE(speech_.wait_for("Select an ambience"));
}

// The door sound choosers: every name in list order (the first without a
// number, 9 before 10), the bare name returned, a fresh list each time.
TEST_F(builder_test, DoorSoundChoosersOfferTheirListInOrder) {
  struct row {
    std::function<std::string()> chooser;
    std::vector<frame> keys_after;
    std::string result;
    std::string intro;
    std::size_t count;
  };
  const std::string open_intro = "Select the door open sound, that when the player click on it";
  const std::string close_intro = "Select the door close sound, that when the player click on it";
  const std::vector<row> rows = {
      {dropen, {keys({SDLK_RETURN})}, "dooropen", open_intro, 13},
      {dropen, {keys({SDLK_END}), keys({SDLK_RETURN})}, "dooropen13", open_intro, 13},
      {dropen, {keys({SDLK_ESCAPE})}, "", open_intro, 13},
      {drclose, {keys({SDLK_END}), keys({SDLK_RETURN})}, "doorclose6", close_intro, 6},
      {drclose, {keys({SDLK_DOWN}), keys({SDLK_RETURN})}, "doorclose2", close_intro, 6},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.result);
    speech_.clear();
    seen_list seen;
    std::vector<frame> frames = {note(seen)};
    frames.insert(frames.end(), r.keys_after.begin(), r.keys_after.end());
    script(frames);
    EXPECT_EQ(r.chooser(), r.result);
    ASSERT_EQ(seen.names.size(), r.count);
    EXPECT_FALSE(seen.tts);
    for (std::size_t i = 0; i < seen.names.size(); ++i) {
      const std::string stem = r.count == 13 ? "dooropen" : "doorclose";
      const std::string name = i == 0 ? stem : stem + std::to_string(i + 1);
      EXPECT_EQ(seen.names[i], name);
      EXPECT_EQ(seen.texts[i], name + ".ogg");
    }
    EXPECT_EQ(speech_.lines().front(), r.intro);
  }
}

// The looping and moving door sound choosers take their lists from
// constants. The looping one adds behind whatever the shared menu still
// holds, counts those entries in its result and runs the world only
// because the menu's last user left mainloop there; the moving one starts
// from an empty menu, whose reset leaves it no per-frame callback (so the
// keys are pushed before it opens).
TEST_F(builder_test, DoorLoopAndMovingChoosersUseTheConstantsLists) {
  constants::doorsound = "doorloop\ndoorloop2";
  constants::doormovingsnd = "doormove\ndoormove2\ndoormove3";
  const std::string loop_intro = "Select the door sound, that when the player listen to it";
  const std::string moving_intro = "Select the door moving sound, that when the player moving to the destination coords";
  struct loop_row {
    std::vector<frame> keys_after;
    std::string result;
  };
  const std::vector<loop_row> loop_rows = {
      {{keys({SDLK_END}), keys({SDLK_RETURN})}, "doorloop2"},
      {{keys({SDLK_HOME}), keys({SDLK_RETURN})}, "left over"},
      {{keys({SDLK_ESCAPE})}, ""},
  };
  for (const loop_row& r : loop_rows) {
    SCOPED_TRACE("dloop -> " + r.result);
    speech_.clear();
    gm.m.reset(true);
    gm.m.add_item_tts("left over", "left over");
    gm.m.callback2 = mainloop;
    seen_list seen;
    std::vector<frame> frames = {note(seen)};
    frames.insert(frames.end(), r.keys_after.begin(), r.keys_after.end());
    script(frames);
    EXPECT_EQ(dloop(), r.result);
    EXPECT_EQ(seen.names, (std::vector<std::string>{"left over", "doorloop", "doorloop2"}));
    EXPECT_EQ(seen.texts.back(), "doorloop2.ogg");
    EXPECT_EQ(speech_.lines().front(), loop_intro);
  }
  struct moving_row {
    SDL_Keycode key;
    std::string result;
  };
  for (const moving_row& r : {moving_row{SDLK_RETURN, "doormove"}, moving_row{SDLK_ESCAPE, ""}}) {
    SCOPED_TRACE("drmoving -> " + r.result);
    speech_.clear();
    gm.m.reset(true);
    gm.m.add_item_tts("left over", "left over");
    bool world_ran = false;
    script({act([&] { world_ran = true; })});
    gm.m.callback2 = mainloop;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    testsupport::push_key(r.key);
    EXPECT_EQ(drmoving(), r.result);
    EXPECT_FALSE(world_ran) << "the reset took the callback away and none was set";
    EXPECT_EQ(names(), (std::vector<std::string>{"doormove", "doormove2", "doormove3"}));
    EXPECT_EQ(gm.m.items.back().text, "doormove3.ogg");
    EXPECT_EQ(speech_.lines().front(), moving_intro);
  }
  script({});
  constants::doorsound.reset();
  constants::doormovingsnd.reset();
}

// Without its list a chooser fails before any menu is shown: the shared
// menu is untouched and nothing is spoken.
TEST_F(builder_test, DoorLoopAndMovingChoosersFailWithoutTheirLists) {
  for (auto chooser : {dloop, drmoving}) {
    speech_.clear();
    gm.m.reset(true);
    gm.m.add_item_tts("left over", "left over");
    script({});
    EXPECT_THROW(chooser(), std::runtime_error);
    ASSERT_EQ(gm.m.items.size(), 1u);
    EXPECT_EQ(gm.m.items[0].name, "left over");
    EXPECT_TRUE(speech_.lines().empty());
  }
}
