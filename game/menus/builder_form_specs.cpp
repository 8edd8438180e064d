/*
 * Builds the text of the builder's forms from shared pieces. The box and point pieces start
 * without a line break and end without one, while each effect line brings its own leading break.
 * An effect therefore has to follow another piece, and a line put before or after a box must
 * supply the "\n" itself. The keys are what the answers are later looked up by, so a changed key
 * must be changed in the lookups too.
 */
#include "game/menus/builder_form_specs.h"

#include <initializer_list>
#include <utility>

namespace {

// The six box lines, each prompt ending with `object`.
std::string box(const std::string& object) {
  return "minx=enter the left x of " + object + "\nmaxx=enter the right x of " + object +
         "\nminy=enter the minimum y of " + object + "\nmaxy=enter the maximum y of " + object +
         "\nminz=enter the bottom z of " + object + "\nmaxz=enter the top z of " + object;
}

// Effect-parameter lines: "gain=enter gain, default is 0.32", the key's
// underscores read as blanks. The default is only told: nothing fills it in.
std::string effect(std::initializer_list<std::pair<const char*, const char*>> values) {
  std::string out;
  for (const auto& [key, value] : values) {
    // Works on a copy: the prompt gets blanks, while the key written below keeps its underscores.
    std::string words = key;
    for (char& c : words)
      if (c == '_') c = ' ';
    // For "decay_time" and "1.49" this adds "decay_time=enter decay time, default is 1.49". The
    // builder has to type the default to use it, since an empty answer cancels the form.
    out += "\n" + std::string(key) + "=enter " + words + ", default is " + value;
  }
  return out;
}

// Three fields with the plain keys x, y and z, unlike the box with its min and max keys.
std::string point(const std::string& object) {
  return "x=enter the x of " + object + "\ny=enter the y of " + object + "\nz=enter the z of " + object;
}

}  // namespace

// The forms are filled in at run time, by function calls, before main starts. The order between
// source files is not fixed, so a global object elsewhere must not read them while it is being
// built.
const std::string zone_form = box("your zone") + "\ntext=enter the text of your zone";

// A single point, yet its keys are minx, miny and minz as in a box. Asking the answers for "x"
// would find no field.
const std::string sign_form =
    "minx=enter the x of sign\nminy=enter the y of sign\nminz=enter the z of sign\ntext=enter the text of sign";

const std::string chest_form = "minx=enter the x of chest\nminy=enter the y of chest\nminz=enter the z of chest";

// The effect lines follow the six box lines, so "delay" is the seventh prompt.
const std::string echo_form = box("echo") + effect({{"delay", "0.1"},
                                                    {"lrdelay", "0.1"},
                                                    {"damping", "0.5"},
                                                    {"feedback", "0.5"},
                                                    {"spread", "-1.0"}});

// Ten prompts in a row: an empty answer to any of them, even the last, gives up the whole form.
// The keys are short but matched exactly, so "x", "mx" and "dx" do not get mixed up.
const std::string door_form =
    "x=enter the x of this door\n"
    "mx=enter the mx of this door\n"
    "y=enter the y of this door\n"
    "my=enter the my of this door\n"
    "z=enter the z of this door\n"
    "mz=enter the mz of this door\n"
    "dx=enter the destination x of this door\n"
    "dy=enter the y of the destination\n"
    "dz=enter the z of the destination\n"
    "s=enter the speed to move the player to the destination in Milliseconds (1000=1second)";

// Twelve effect values after the box make eighteen prompts. The numbers are plain text inside the
// prompts, so changing one alters what is said, not a setting.
const std::string reverb_form = box("reverb") + effect({{"density", "1.0"},
                                                        {"diffusion", "1.0"},
                                                        {"gain", "0.32"},
                                                        {"gainhf", "0.89"},
                                                        {"decay_time", "1.49"},
                                                        {"hfratio", "0.83"},
                                                        {"reflections_gain", "0.05"},
                                                        {"reflections_delay", "0.007"},
                                                        {"late_reverb_gain", "1.26"},
                                                        {"late_reverb_delay", "0.011"},
                                                        {"air_absorption_gainhf", "0.994"},
                                                        {"room_rolloff_factor", "0.0"}});

// The two decay ratios are asked as "decay hfratio" and "decay lfratio".
const std::string eaxreverb_form =
    box("eaxreverb") +
    effect({{"density", "1.0"}, {"diffusion", "1.0"}, {"gain", "0.32"}, {"gainhf", "0.89"}, {"gainlf", "1.0"},
            {"decay_time", "1.49"}}) +
    "\nhfratio=enter decay hfratio, default is 0.83\nlfratio=enter decay lfratio, default is 1.0" +
    effect({{"reflections_gain", "0.05"},
            {"reflections_delay", "0.007"},
            {"reflections_pan", "0.0"},
            {"late_eaxreverb_gain", "1.26"},
            {"late_eaxreverb_delay", "0.011"},
            {"late_eaxreverb_pan", "0.0"},
            {"echo_time", "0.25"},
            {"echo_depth", "0.0"},
            {"modulation_time", "0.25"},
            {"modulation_depth", "0.0"},
            {"air_absorption_gainhf", "0.994"},
            {"hfreference", "5000.0"},
            {"lfreference", "250.0"},
            {"room_rolloff_factor", "0.0"}});

// The forms from here on add no effect values. Those made only of a box differ just in the words
// of their prompts; their keys are the same, so the answers do not tell which form they came from.
const std::string source_form = box("this source");
const std::string ignore_ambience_form = box("this ignore ambience");
const std::string ambience_form = box("this ambience");
const std::string electric_pole_form = point("this electric pole");
const std::string tile_form = box("this tile");
const std::string hidden_area_form = box("this hidden_area");
// The direction comes first, so the line needs its own closing "\n": without it, "minx=" would run
// into the prompt and the field would be lost.
const std::string staircase_form =
    "dir=enter the direction in which the player will climb the stairs, x or y\n" + box("this staircase");
const std::string wall_form = box("this wall");
