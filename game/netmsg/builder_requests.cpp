/*
 * Turns builder keywords from the server into requests sent back to it. The object builders run a
 * form, stop if it gives nothing, collect the answers by key into one list and have it joined into
 * a single request line. The order of the keys matters, as the values travel without their names.
 * The two text commands use a plain prompt instead and send the typed text after their keyword.
 */
#include "game/netmsg/builder_requests.h"

#include "engine/input/events.h"
#include "engine/speech/input.h"
#include "game/menus/builder_form_specs.h"
#include "game/menus/yesno.h"
#include "game/netmsg/netloop.h"
#include "game/request_text.h"

std::string addinmap_request(std::string_view kind, const std::vector<std::string>& values) {
  std::string out = "addinmap ";
  out += kind;
  out += ':';
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A separator goes before each value but the first, so "sign" with 1, 2, 0 and Hi gives
    // "addinmap sign:1:2:0:Hi".
    if (i) out += ':';
    out += values[i];
  }
  return out;
}

void add_answers(std::vector<std::string>& values, const binput& answers, std::initializer_list<const char*> keys) {
  for (const char* key : keys) values.push_back(answers.str(key));
}

std::optional<binput> run_builder_form(const std::string& spec, bool pump_on_cancel) {
  std::optional<binput> answers = builder_input(spec);
  if (!answers && pump_on_cancel) process_events();
  return answers;
}

void buildzone(const netmessage&) {
  auto answers = run_builder_form(zone_form);
  if (!answers) return;
  std::vector<std::string> values;
  add_answers(values, *answers, box_keys);
  add_answers(values, *answers, {"text"});
  // The extra field is added on a "yes" and left out on any other answer: a trackable zone sends
  // eight values, another one seven.
  if (yesno("Would you like this zone to be trackable?") == "yes") values.push_back("trackable");
  send_request(addinmap_request("zone", values));
}

void buildsign(const netmessage&) {
  auto answers = run_builder_form(sign_form);
  if (!answers) return;
  std::vector<std::string> values;
  add_answers(values, *answers, {"minx", "miny", "minz", "text"});
  send_request(addinmap_request("sign", values));
}

void buildchest(const netmessage&) {
  auto answers = run_builder_form(chest_form);
  if (!answers) return;
  std::vector<std::string> values;
  add_answers(values, *answers, {"minx", "miny", "minz"});
  values.emplace_back();  // the request ends with a ":"
  send_request(addinmap_request("chest", values));
}

void buildecho(const netmessage&) {
  auto answers = run_builder_form(echo_form);
  if (!answers) return;
  std::vector<std::string> values;
  add_answers(values, *answers, box_keys);
  add_answers(values, *answers, {"delay", "lrdelay", "damping", "feedback", "spread"});
  send_request(addinmap_request("echo", values));
}

void addline(const netmessage&) {
  const std::string line = get_input("Enter the new LINE");
  // An empty answer sends nothing, so the server never gets a bare "addline ".
  if (!line.empty()) send_request("addline " + line);
}

void editmap(const netmessage& msg) {
  // Only the leading keyword goes: the map text itself may hold "editmap ".
  const std::string text = get_input("map text", msg.rest(), false);
  if (!text.empty()) send_request("editmap " + text);
}
