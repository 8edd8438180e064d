/*
 * Answers the door and reverb builders with one request each. Both reverb kinds share a helper
 * that sends the form's answers as they stand. The door picks its answers by key and adds two
 * chosen sounds, and a cancel at any stage sends nothing.
 */
#include "game/netmsg/door_reverb_builders.h"

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "game/menus/builder_form_specs.h"
#include "game/menus/sound_choosers.h"
#include "game/netmsg/builder_requests.h"
#include "game/request_text.h"

namespace {

// A backed-out sound chooser ends the door.
bool chooser_cancelled(const std::string& choice) {
  if (!choice.empty()) return false;
  speak("canceled");
  process_events();
  return true;
}

// An area whose request carries every answer in form order.
void build_effect_area(const std::string& form, const char* kind) {
  auto answers = run_builder_form(form);
  if (!answers) return;
  send_request(addinmap_request(kind, answers->indata));
}

}  // namespace

void builddoor(const netmessage&) {
  // The false keeps a cancelled form from pumping input events here; a cancelled chooser and a
  // finished door still pump them.
  auto answers = run_builder_form(door_form, false);
  if (!answers) return;
  const std::string open = dropen();
  if (chooser_cancelled(open)) return;
  const std::string close = drclose();
  if (chooser_cancelled(close)) return;
  std::vector<std::string> values;
  add_answers(values, *answers, {"x", "mx", "y", "my", "z", "mz", "dx", "dy", "dz", "s"});
  // The suffix is added after the cancel tests, which look for an empty name.
  values.push_back(open + ".ogg");
  values.push_back(close + ".ogg");
  send_request(addinmap_request("door", values));
  process_events();
}

void buildreverb(const netmessage&) { build_effect_area(reverb_form, "reverb"); }

void buildeaxreverb(const netmessage&) { build_effect_area(eaxreverb_form, "eaxreverb"); }
