// Every builder keyword as the server sends it: the form answered through
// the real prompt, the choosers and questions driven by keys, the exact
// request the server receives, and that request read back as a map line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/world/map.h"
#include "globals/globals.h"
#include "tests/builder/builder_fixture.h"
#include "tests/support/sdl_input.h"

using namespace buildertest;
using namespace menutest;

namespace {

// Holds neither an Escape nor a hook; typed() turns it into the player's answers, and the
// cancelling test adds its Escape separately.
struct prompt_answer {
  std::string prompt;
  std::string text;
};
using form = std::vector<prompt_answer>;

// Joins two parts of a form in the order the prompts are asked. A bare brace list cannot stand
// beside +, which is why the tables spell out form{...}.
form operator+(form a, const form& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The six box prompts of `object`, answered with `values`.
form box(const std::string& object, const std::vector<std::string>& values) {
  // The order matters twice: the player waits for the prompts in this order, and the request lists
  // the six numbers in the same one.
  const char* lead[] = {"enter the left x of ",   "enter the right x of ", "enter the minimum y of ",
                        "enter the maximum y of ", "enter the bottom z of ", "enter the top z of "};
  form out;
  // Needs at least six values. For "echo" and box_values the first two pairs are "enter the left x
  // of echo" with "1" and "enter the right x of echo" with "5".
  for (int i = 0; i < 6; ++i) out.push_back({lead[i] + object, values[static_cast<std::size_t>(i)]});
  return out;
}

// The box spans x 1 to 5, y 2 to 6 and z 0 to 3, so the point (3, 4, 1) that many checks probe
// lies inside it. The six numbers all differ, so two swapped fields would show in the request.
const std::vector<std::string> box_values = {"1", "5", "2", "6", "0", "3"};

// Delay and feedback are given values other than the defaults named in their prompts, so a form
// that sent its defaults instead of the typed text would fail.
const form echo_values = {{"enter delay, default is 0.1", "0.2"},
                          {"enter lrdelay, default is 0.1", "0.1"},
                          {"enter damping, default is 0.5", "0.5"},
                          {"enter feedback, default is 0.5", "0.25"},
                          {"enter spread, default is -1.0", "-1.0"}};

// Only the last value, 0.5, departs from its prompt's default. Being last, it also shows that no
// field before it was lost.
const form reverb_values = {{"enter density, default is 1.0", "1.0"},
                            {"enter diffusion, default is 1.0", "1.0"},
                            {"enter gain, default is 0.32", "0.32"},
                            {"enter gainhf, default is 0.89", "0.89"},
                            {"enter decay time, default is 1.49", "1.49"},
                            {"enter hfratio, default is 0.83", "0.83"},
                            {"enter reflections gain, default is 0.05", "0.05"},
                            {"enter reflections delay, default is 0.007", "0.007"},
                            {"enter late reverb gain, default is 1.26", "1.26"},
                            {"enter late reverb delay, default is 0.011", "0.011"},
                            {"enter air absorption gainhf, default is 0.994", "0.994"},
                            {"enter room rolloff factor, default is 0.0", "0.5"}};

// Modulation time 0.3 and depth 0.1 differ from the defaults in their prompts; the rest repeat
// them. The texts are sent as typed, so "5000.0" must keep its ".0" in the request.
const form eaxreverb_values = {{"enter density, default is 1.0", "1.0"},
                               {"enter diffusion, default is 1.0", "1.0"},
                               {"enter gain, default is 0.32", "0.32"},
                               {"enter gainhf, default is 0.89", "0.89"},
                               {"enter gainlf, default is 1.0", "1.0"},
                               {"enter decay time, default is 1.49", "1.49"},
                               {"enter decay hfratio, default is 0.83", "0.83"},
                               {"enter decay lfratio, default is 1.0", "1.0"},
                               {"enter reflections gain, default is 0.05", "0.05"},
                               {"enter reflections delay, default is 0.007", "0.007"},
                               {"enter reflections pan, default is 0.0", "0.0"},
                               {"enter late eaxreverb gain, default is 1.26", "1.26"},
                               {"enter late eaxreverb delay, default is 0.011", "0.011"},
                               {"enter late eaxreverb pan, default is 0.0", "0.0"},
                               {"enter echo time, default is 0.25", "0.25"},
                               {"enter echo depth, default is 0.0", "0.0"},
                               {"enter modulation time, default is 0.25", "0.3"},
                               {"enter modulation depth, default is 0.0", "0.1"},
                               {"enter air absorption gainhf, default is 0.994", "0.994"},
                               {"enter hfreference, default is 5000.0", "5000.0"},
                               {"enter lfreference, default is 250.0", "250.0"},
                               {"enter room rolloff factor, default is 0.0", "0.0"}};

// Each lower bound is followed by its upper one, then come the three destination coordinates and
// the travel time, giving 1:3:1:3:0:2:10:10:0:1000 in the request.
const form door_answers = {{"enter the x of this door", "1"},
                        {"enter the mx of this door", "3"},
                        {"enter the y of this door", "1"},
                        {"enter the my of this door", "3"},
                        {"enter the z of this door", "0"},
                        {"enter the mz of this door", "2"},
                        {"enter the destination x of this door", "10"},
                        {"enter the y of the destination", "10"},
                        {"enter the z of the destination", "0"},
                        {"enter the speed to move the player to the destination in Milliseconds (1000=1second)", "1000"}};

// These texts are compared with whole spoken lines. A misspelt one would let a check for "never
// spoken" pass for the wrong reason, so keep them equal to what the game says.
const std::string stairs_question = "Do you want this staircase to be reverse?";
const std::string zone_question = "Would you like this zone to be trackable?";
const std::string tile_intro = "select platform type.";
const std::string ambience_intro = "Select an ambience";
const std::string open_intro = "Select the door open sound, that when the player click on it";
const std::string close_intro = "Select the door close sound, that when the player click on it";

// The tile choosers serve one network event before their list opens: it
// takes the script's first frame.
frame before_list() { return idle(); }

// One key press per frame. Ten of them take the source's volume from 0 to -10, so each press is
// worth one step.
std::vector<frame> page_down(int times) {
  std::vector<frame> out;
  for (int i = 0; i < times; ++i) out.push_back(keys({SDLK_PAGEDOWN}));
  return out;
}

// Lets a script be put together from single frames and a run of page_down() frames, in playing
// order.
std::vector<frame> operator+(std::vector<frame> a, const std::vector<frame>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One row of the main test. The answers drive the text prompts from the player's thread and the
// menus drive what opens after the form; the two never mix. The request is the full text expected
// at the server, and check gets a fresh map holding that one line.
struct builder_case {
  std::string keyword;
  form answers;
  std::vector<frame> menus;  // the choosers and questions after the form
  std::string request;
  // What the request, read as a map line, puts on the map.
  std::function<void(const world_map&)> check;
};

// The remaining members keep their defaults, so each answer ends in Enter and runs no hook.
std::vector<answer> typed(const form& f) {
  std::vector<answer> out;
  for (const auto& p : f) out.push_back({p.prompt, p.text});
  return out;
}

}  // namespace

// Checks both ends of the exchange: the exact text sent for a keyword, and that the map's own
// reader understands it. A change to a request's format therefore has to be made in the builder
// and in the reader together.
TEST_F(builder_test, EachBuilderSendsItsRequestAndTheMapReadsIt) {
  const std::vector<builder_case> cases = {
      {"buildzone", box("your zone", box_values) + form{{"enter the text of your zone", "town hall"}},
       {keys({SDLK_RETURN})}, "addinmap zone:1:5:2:6:0:3:town hall:trackable",
       [](const world_map& m) {
         // Enter at once takes the first choice, yes, which adds ":trackable" to the request. The
         // pointer is asserted first because the next lines read through it.
         ASSERT_NE(m.zone_record_at(3, 4, 1), nullptr);
         EXPECT_EQ(m.zone_record_at(3, 4, 1)->name, "town hall");
         EXPECT_TRUE(m.zone_record_at(3, 4, 1)->trackable);
       }},
      {"buildzone", box("your zone", box_values) + form{{"enter the text of your zone", "a:b"}},
       {keys({SDLK_DOWN}), keys({SDLK_RETURN})}, "addinmap zone:1:5:2:6:0:3:a:b",
       [](const world_map& m) {
         // Down then Enter answers no, so no field follows the name. The reader must keep "a:b"
         // whole and not take the part after the colon for a flag.
         ASSERT_NE(m.zone_record_at(3, 4, 1), nullptr);
         EXPECT_EQ(m.zone_record_at(3, 4, 1)->name, "a:b");
         EXPECT_FALSE(m.zone_record_at(3, 4, 1)->trackable);
       }},
      // A question left with Escape is a no.
      {"buildzone", box("your zone", box_values) + form{{"enter the text of your zone", "yard"}},
       {keys({SDLK_ESCAPE})}, "addinmap zone:1:5:2:6:0:3:yard",
       [](const world_map& m) { EXPECT_EQ(m.zone_at(1, 2, 0), "yard"); }},
      {"buildsign",
       {{"enter the x of sign", "4"}, {"enter the y of sign", "5"}, {"enter the z of sign", "6"},
        {"enter the text of sign", "Welcome: read me"}},
       {}, "addinmap sign:4:5:6:Welcome: read me",
       [](const world_map& m) {
         // The text is the last field, so its own colon belongs to it. A z of 6 shows that the
         // coordinates before it were not shifted.
         ASSERT_EQ(m.signs().size(), 1u);
         EXPECT_EQ(m.signs()[0].text, "Welcome: read me");
         EXPECT_EQ(m.signs()[0].z, 6);
       }},
      {"buildchest", {{"enter the x of chest", "4"}, {"enter the y of chest", "5"}, {"enter the z of chest", "6"}},
       {}, "addinmap chest:4:5:6:",
       [](const world_map& m) {
         // The request ends in a colon with nothing behind it, and the reader has to accept that
         // empty last field.
         ASSERT_EQ(m.chests().size(), 1u);
         EXPECT_EQ(m.chests()[0].x, 4);
         EXPECT_EQ(m.chests()[0].y, 5);
         EXPECT_EQ(m.chests()[0].z, 6);
       }},
      {"buildecho", box("echo", box_values) + echo_values, {},
       "addinmap echo:1:5:2:6:0:3:0.2:0.1:0.5:0.25:-1.0",
       [](const world_map& m) {
         // The values are compared as floats with a small tolerance, since 0.2 has no exact binary
         // form. Spread covers a negative number.
         auto e = m.echo_at(3, 4, 1);
         ASSERT_TRUE(e);
         EXPECT_FLOAT_EQ(e->_delay, 0.2f);
         EXPECT_FLOAT_EQ(e->_feedback, 0.25f);
         EXPECT_FLOAT_EQ(e->_spread, -1.0f);
       }},
      // The third open sound and the first close sound.
      {"builddoor", door_answers, {keys({SDLK_DOWN}), keys({SDLK_DOWN}), keys({SDLK_RETURN}), keys({SDLK_RETURN})},
       "addinmap door:1:3:1:3:0:2:10:10:0:1000:dooropen3.ogg:doorclose.ogg",
       [](const world_map& m) {
         // Each Enter closes one list: two Downs and Enter pick the open sound, and the next Enter
         // goes to the close sound's list. The upper bounds 3 and 2 come from the second and sixth
         // prompts.
         ASSERT_EQ(m.doors().size(), 1u);
         const map_door& d = m.doors()[0];
         EXPECT_EQ(d.box.maxx, 3);
         EXPECT_EQ(d.box.maxz, 2);
         EXPECT_EQ(d.dx, 10);
         EXPECT_EQ(d.time, 1000);
         EXPECT_EQ(d.opensound, "dooropen3.ogg");
         EXPECT_EQ(d.closesound, "doorclose.ogg");
       }},
      {"buildreverb", box("reverb", box_values) + reverb_values, {},
       "addinmap reverb:1:5:2:6:0:3:1.0:1.0:0.32:0.89:1.49:0.83:0.05:0.007:1.26:0.011:0.994:0.5",
       [](const world_map& m) {
         // These are the 3rd, 10th and 12th of the twelve values after the box, so a field dropped
         // or added between them would shift a later check onto a wrong number.
         auto r = m.reverb_at(3, 4, 1);
         ASSERT_TRUE(r);
         EXPECT_FLOAT_EQ(r->_gain, 0.32f);
         EXPECT_FLOAT_EQ(r->_late_reverb_delay, 0.011f);
         EXPECT_FLOAT_EQ(r->_room_rolloff_factor, 0.5f);
       }},
      {"buildeaxreverb", box("eaxreverb", box_values) + eaxreverb_values, {},
       "addinmap eaxreverb:1:5:2:6:0:3:1.0:1.0:0.32:0.89:1.0:1.49:0.83:1.0:0.05:0.007:0.0:1.26:0.011:0.0:0.25:"
       "0.0:0.3:0.1:0.994:5000.0:250.0:0.0",
       [](const world_map& m) {
         // These are the 7th, 17th, 18th and 20th of 22 values. This list has a low-frequency gain
         // before the decay time that the plain reverb lacks, so reading it with the other layout
         // would fail here.
         auto r = m.eaxreverb_at(3, 4, 1);
         ASSERT_TRUE(r);
         EXPECT_FLOAT_EQ(r->_decay_hfratio, 0.83f);
         EXPECT_FLOAT_EQ(r->_modulation_time, 0.3f);
         EXPECT_FLOAT_EQ(r->_modulation_depth, 0.1f);
         EXPECT_FLOAT_EQ(r->_hfreference, 5000.0f);
       }},
      {"buildtile", box("this tile", box_values), {before_list(), keys({SDLK_RETURN})},
       "addinmap platform:1:5:2:6:0:3:appartment",
       [](const world_map& m) { EXPECT_EQ(m.tile_at(3, 4, 1), "appartment"); }},
      {"buildhidden_area", box("this hidden_area", box_values), {}, "addinmap hidden_area:1:5:2:6:0:3",
       [](const world_map& m) { EXPECT_TRUE(m.hidden_at(3, 4, 1)); }},
      {"buildstairs",
       form{{"enter the direction in which the player will climb the stairs, x or y", "x"}} +
           box("this staircase", {"1", "5", "2", "2", "0", "4"}),
       {before_list(), keys({SDLK_RETURN}), keys({SDLK_DOWN}), keys({SDLK_RETURN})},
       "addinmap staircase:1:5:2:2:0:4:appartment:x",
       [](const world_map& m) {
         // The staircase is one unit deep, y 2 to 2, so the probe uses y 2 instead of 4. Answering
         // no leaves the reverse field out and the request ends with the axis.
         auto s = m.staircase_at(3, 2, 1);
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->type, "appartment");
         EXPECT_EQ(s->axis, "x");
         EXPECT_FALSE(s->reverse);
       }},
      {"buildstairs",
       form{{"enter the direction in which the player will climb the stairs, x or y", "y"}} +
           box("this staircase", {"1", "5", "2", "2", "0", "4"}),
       {before_list(), keys({SDLK_RETURN}), keys({SDLK_RETURN})}, "addinmap staircase:1:5:2:2:0:4:appartment:y:1",
       [](const world_map& m) {
         // Answering yes adds ":1" after the axis, which the reader turns into reverse.
         auto s = m.staircase_at(3, 2, 1);
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->axis, "y");
         EXPECT_TRUE(s->reverse);
       }},
      {"buildwall", box("this wall", box_values), {before_list(), keys({SDLK_RETURN})},
       "addinmap platform:1:5:2:6:0:3:wallair",
       [](const world_map& m) { EXPECT_EQ(m.tile_at(3, 4, 1), "wallair"); }},
      {"buildwall2", box("this wall", box_values), {before_list(), keys({SDLK_RETURN})},
       "addinmap wall:1:5:2:6:0:3:wallair",
       [](const world_map& m) { EXPECT_EQ(m.tile_at(3, 4, 1), "wallair"); }},
      // "r" finds the one ambience starting with it; ten steps down in volume.
      {"buildsrc", box("this source", box_values), std::vector<frame>{keys({SDLK_r})} + page_down(10) +
                                                        std::vector<frame>{keys({SDLK_RETURN})},
       "addinmap src:1:5:2:6:0:3:rain_forest.ogg:-10",
       [](const world_map& m) {
         // The ambience flag separates this line from "amb", which fills the same list of sources
         // with it set.
         ASSERT_EQ(m.sources().size(), 1u);
         EXPECT_EQ(m.sources()[0].sound, "rain_forest.ogg");
         EXPECT_EQ(m.sources()[0].volume, -10);
         EXPECT_FALSE(m.sources()[0].ambience);
       }},
      {"buildsrc2", box("this ignore ambience", box_values), {}, "addinmap ignore_amb:1:5:2:6:0:3",
       [](const world_map& m) { EXPECT_TRUE(m.ignore_ambience_at(3, 4, 1)); }},
      {"buildelectric",
       {{"enter the x of this electric pole", "4"}, {"enter the y of this electric pole", "7"},
        {"enter the z of this electric pole", "0"}},
       {}, "addinmap electric_pole:4:7:0",
       [](const world_map& m) {
         // The y of 7 differs from the x of 4 and the z of 0, so it cannot be mistaken for a
         // neighbouring field.
         ASSERT_EQ(m.electric_poles().size(), 1u);
         EXPECT_EQ(m.electric_poles()[0].y, 7);
       }},
      {"buildamb", box("this ambience", box_values), {keys({SDLK_END}), keys({SDLK_RETURN})},
       "addinmap amb:1:5:2:6:0:3:water_ambience2.ogg:0",
       [](const world_map& m) {
         // End jumps to the last entry of the list. With no volume key pressed the request carries
         // 0.
         ASSERT_EQ(m.sources().size(), 1u);
         EXPECT_EQ(m.sources()[0].sound, "water_ambience2.ogg");
         EXPECT_TRUE(m.sources()[0].ambience);
       }},
  };
  for (const builder_case& c : cases) {
    SCOPED_TRACE(c.keyword + " -> " + c.request);
    // Starts each case with nothing loaded, so the last check speaks of this case's preview and
    // not of an earlier one.
    g.s.close();
    const auto requests = run_message(c.keyword, typed(c.answers), c.menus);
    // Compares the whole list, so a second or missing request fails too. It stops the test here,
    // because the map check means nothing without the right request.
    ASSERT_EQ(requests, std::vector<std::string>{c.request});
    world_map m;
    // Cutting off "addinmap ", 9 characters, leaves the map line itself, such as
    // "zone:1:5:2:6:0:3:yard".
    ASSERT_TRUE(m.add_line(c.request.substr(std::string("addinmap ").size())));
    // A failed assertion inside the check leaves only that lambda; the loop goes on to the next
    // case.
    c.check(m);
    if (c.keyword == "buildsrc" || c.keyword == "buildamb") {
      EXPECT_FALSE(g.s.loaded()) << "the preview is closed";
    }
  }
}

namespace {

// Each builder's form (prompts only matter here) and what would follow it.
struct form_case {
  std::string keyword;
  form prompts;
  // In the order they would be heard. The chooser test takes the first one as proof that the
  // chooser opened, so a keyword used there needs at least one entry.
  std::vector<std::string> after;  // intros and questions that follow the form
};

// The values may be anything but empty: an empty entry cancels a form, and the later prompts would
// then never be reached.
std::vector<form_case> all_forms() {
  const form stairs = form{{"enter the direction in which the player will climb the stairs, x or y", "x"}} +
                      box("this staircase", box_values);
  return {
      {"buildzone", box("your zone", box_values) + form{{"enter the text of your zone", "t"}}, {zone_question}},
      {"buildsign",
       {{"enter the x of sign", "1"}, {"enter the y of sign", "1"}, {"enter the z of sign", "1"},
        {"enter the text of sign", "t"}},
       {}},
      {"buildchest", {{"enter the x of chest", "1"}, {"enter the y of chest", "1"}, {"enter the z of chest", "1"}}, {}},
      {"buildecho", box("echo", box_values) + echo_values, {}},
      {"builddoor", door_answers, {open_intro}},
      {"buildreverb", box("reverb", box_values) + reverb_values, {}},
      {"buildeaxreverb", box("eaxreverb", box_values) + eaxreverb_values, {}},
      {"buildtile", box("this tile", box_values), {tile_intro}},
      {"buildhidden_area", box("this hidden_area", box_values), {}},
      {"buildstairs", stairs, {tile_intro, stairs_question}},
      {"buildwall", box("this wall", box_values), {tile_intro}},
      {"buildwall2", box("this wall", box_values), {tile_intro}},
      {"buildsrc", box("this source", box_values), {ambience_intro}},
      {"buildsrc2", box("this ignore ambience", box_values), {}},
      {"buildelectric",
       {{"enter the x of this electric pole", "1"}, {"enter the y of this electric pole", "1"},
        {"enter the z of this electric pole", "1"}},
       {}},
      {"buildamb", box("this ambience", box_values), {ambience_intro}},
  };
}

// Counts whole lines only, so a longer line that merely contains the text is not counted. The
// result is signed, like the expected counts it is compared with.
long count_of(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

}  // namespace

// Backing out at any prompt of any form: "canceled" once, the prompts after
// it, the choosers and the questions never come, nothing is sent.
TEST_F(builder_test, CancellingAnyPromptSendsNothing) {
  for (const form_case& c : all_forms()) {
    for (std::size_t at = 0; at < c.prompts.size(); ++at) {
      SCOPED_TRACE(c.keyword + " cancelled at \"" + c.prompts[at].prompt + "\"");
      // The counts below read the whole log, so what the previous round said must go first.
      speech_.clear();
      // Takes the prompts before the cancelled one. With at = 3 three answers are typed and Escape
      // comes at the fourth prompt; with at = 0 the form is left at once.
      form answered(c.prompts.begin(), c.prompts.begin() + static_cast<std::ptrdiff_t>(at));
      auto answers = typed(answered);
      answers.push_back(escape_at(c.prompts[at].prompt));
      EXPECT_TRUE(run_message(c.keyword, answers).empty());
      const auto said = speech_.lines();
      EXPECT_EQ(count_of(said, "canceled"), 1);
      // The last prompt has no successor to look for. Elsewhere the next one is enough, since
      // prompts are asked in order.
      if (at + 1 < c.prompts.size()) {
        EXPECT_EQ(count_of(said, c.prompts[at + 1].prompt), 0);
      }
      for (const auto& intro : c.after) EXPECT_EQ(count_of(said, intro), 0) << intro;
    }
  }
}

// Backing out of a chooser after a complete form sends nothing. The door
// and the sound sources say "canceled" (and the sources close the
// preview); the tile choosers say nothing, and the staircase's question is
// not asked.
TEST_F(builder_test, CancellingAChooserSendsNothing) {
  struct row {
    std::string keyword;
    std::vector<frame> menus;  // the script then presses Escape
    // How often "canceled" must be spoken: 0 states that the chooser closes silently.
    long canceled;
    std::vector<std::string> never;  // never spoken
  };
  // The two door rows leave different lists: the first is left at the open sound, so the close
  // sound's intro must never come; the second picks an open sound and leaves the list after it.
  const std::vector<row> rows = {
      {"builddoor", {}, 1, {close_intro}},
      {"builddoor", {keys({SDLK_RETURN})}, 1, {}},
      {"buildtile", {}, 0, {}},
      {"buildstairs", {}, 0, {stairs_question}},
      {"buildwall", {}, 0, {}},
      {"buildwall2", {}, 0, {}},
      {"buildsrc", {keys({SDLK_DOWN})}, 1, {}},
      {"buildamb", {}, 1, {}},
  };
  const auto forms = all_forms();
  for (const row& r : rows) {
    SCOPED_TRACE(r.keyword + " after " + std::to_string(r.menus.size()) + " frames");
    // The result is used without a test for "not found", so a keyword added to the rows must also
    // be in all_forms().
    const auto f = std::find_if(forms.begin(), forms.end(), [&](const form_case& c) { return c.keyword == r.keyword; });
    speech_.clear();
    g.s.close();
    // The whole form is answered here, so the missing request is due to the chooser alone.
    EXPECT_TRUE(run_message(r.keyword, typed(f->prompts), r.menus).empty());
    const auto said = speech_.lines();
    EXPECT_EQ(count_of(said, "canceled"), r.canceled);
    // Without this, a form that failed before its chooser would also send nothing and look like a
    // pass.
    EXPECT_EQ(count_of(said, f->after.front()), 1) << "the chooser was shown";
    for (const auto& line : r.never) EXPECT_EQ(count_of(said, line), 0) << line;
    if (r.keyword == "buildsrc" || r.keyword == "buildamb") {
      EXPECT_FALSE(g.s.loaded()) << "the preview is closed";
    }
  }
}

// While a form waits for the player the connection goes on; what the server
// sends meanwhile is applied after the form, in order, none lost.
TEST_F(builder_test, MessagesDuringAFormAreAppliedAfterIt) {
  script({});
  // Sent through the test server and not dispatched directly, so the later messages arrive behind
  // it on the same connection.
  server_.send(0, "buildsign");
  {
    // Runs on the player's thread at the second prompt, while the test's thread is still held
    // inside the form. That places both messages in the middle of it.
    auto send_two = [this] {
      server_.send(0, "first while asking");
      server_.send(0, "second while asking");
    };
    form_player player(speech_, {{"enter the x of sign", "1"},
                                 {"enter the y of sign", "2", false, send_two},
                                 {"enter the z of sign", "3"},
                                 {"enter the text of sign", "hi"}});
    // Applies "buildsign" and comes back only when the form is over, so the player has to be
    // running already.
    apply_next(0);
    EXPECT_EQ(player.finish(), "");
  }
  // Copied before anything more is applied; otherwise the two messages could not be told apart
  // from ones handled inside the form.
  const auto said_during = speech_.lines();
  EXPECT_EQ(count_of(said_during, "first while asking"), 0) << "nothing is applied inside the form";
  EXPECT_EQ(sent(), std::vector<std::string>{"addinmap sign:1:2:3:hi"});
  // One call for each of the two messages that waited.
  apply_next(0);
  apply_next(0);
  const auto said = speech_.lines();
  const auto first = std::find(said.begin(), said.end(), "first while asking");
  ASSERT_NE(first, said.end());
  // Looks at the very next line, which proves the order and that nothing was spoken between. If
  // "first" is the last line, the empty text makes the check fail instead of reading past the end.
  EXPECT_EQ(std::next(first) != said.end() ? *std::next(first) : "", "second while asking");
}
