/*
 * Carries out the build messages: a form collects the answers, a chooser supplies the tile type
 * where one is needed, and the values leave as one addinmap request. Backing out of the form or
 * the chooser ends the handler with nothing sent.
 */
#include "game/netmsg/tile_builders.h"

#include "engine/input/events.h"
#include "game/menus/builder_form_specs.h"
#include "game/menus/tile_choosers.h"
#include "game/menus/yesno.h"
#include "game/netmsg/builder_requests.h"
#include "game/request_text.h"

namespace {

// The form, then the tile type. A backed-out chooser says nothing: the
// events are pumped once and nothing is sent.
struct typed_form {
  binput answers;
  std::string type;
};

std::optional<typed_form> ask_typed_form(const std::string& form, std::string (*chooser)()) {
  // A cancelled form returns here, before the chooser opens and without pumping events.
  auto answers = run_builder_form(form);
  if (!answers) return std::nullopt;
  std::string type = chooser();
  if (type.empty()) {
    process_events();
    return std::nullopt;
  }
  return typed_form{std::move(*answers), std::move(type)};
}

// A box of one tile type.
void build_typed_box(const std::string& form, std::string (*chooser)(), const char* kind) {
  auto asked = ask_typed_form(form, chooser);
  if (!asked) return;
  std::vector<std::string> values;
  add_answers(values, asked->answers, box_keys);
  values.push_back(asked->type);
  send_request(addinmap_request(kind, values));
  process_events();
}

}  // namespace

void buildtile(const netmessage&) { build_typed_box(tile_form, plattypemenu, "platform"); }
void buildwall(const netmessage&) { build_typed_box(wall_form, plattypemenuw, "platform"); }
void buildwall2(const netmessage&) { build_typed_box(wall_form, plattypemenuw, "wall"); }

// No tile type is asked for, so the request carries the box answers alone.
void buildhidden_area(const netmessage&) {
  auto answers = run_builder_form(hidden_area_form);
  if (!answers) return;
  std::vector<std::string> values;
  add_answers(values, *answers, box_keys);
  send_request(addinmap_request("hidden_area", values));
  process_events();
}

void buildstairs(const netmessage&) {
  auto asked = ask_typed_form(staircase_form, plattypemenu);
  if (!asked) return;
  // Asked last, so backing out of the form or the chooser skips it; any answer but "yes" leaves
  // the staircase not reversed.
  const bool reverse = yesno("Do you want this staircase to be reverse?") == "yes";
  // The type, then the direction, although the form asks the direction first.
  std::vector<std::string> values;
  add_answers(values, asked->answers, box_keys);
  values.push_back(asked->type);
  add_answers(values, asked->answers, {"dir"});
  // Reverse is told by a trailing "1"; otherwise the values end with the direction and no "0" is
  // sent.
  if (reverse) values.push_back("1");
  send_request(addinmap_request("staircase", values));
  process_events();
}
