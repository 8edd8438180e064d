#include "game/netmsg/sound_source_builders.h"

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "game/menus/builder_form_specs.h"
#include "game/menus/sound_choosers.h"
#include "game/netmsg/builder_requests.h"
#include "game/request_text.h"
#include "globals/globals.h"

namespace {

// The chooser's preview is done with once the request is made (or not).
void close_preview() {
  try {
    g.s.close();
  } catch (const std::exception&) {
    // Nothing depends on the preview any more.
  }
}

// A box with an ambience sound heard at the preview's volume.
void build_sounding_area(const std::string& form, const char* kind) {
  auto answers = run_builder_form(form);
  if (!answers) return;
  const std::string sound = list_ambiences();
  if (sound.empty()) {
    speak("canceled");
    process_events();
    close_preview();
    return;
  }
  process_events();
  std::vector<std::string> values;
  add_answers(values, *answers, box_keys);
  values.push_back(sound + ".ogg");
  values.push_back(number_text(static_cast<double>(static_cast<float>(g.s.volume))));
  send_request(addinmap_request(kind, values));
  close_preview();
}

// A form whose answers are the whole request.
void build_plain(const std::string& form, const char* kind, std::initializer_list<const char*> keys) {
  auto answers = run_builder_form(form);
  if (!answers) return;
  process_events();
  std::vector<std::string> values;
  add_answers(values, *answers, keys);
  send_request(addinmap_request(kind, values));
}

}  // namespace

void buildsrc(const netmessage&) { build_sounding_area(source_form, "src"); }
void buildamb(const netmessage&) { build_sounding_area(ambience_form, "amb"); }
void buildsrc2(const netmessage&) { build_plain(ignore_ambience_form, "ignore_amb", box_keys); }
void buildelectric(const netmessage&) { build_plain(electric_pole_form, "electric_pole", {"x", "y", "z"}); }
