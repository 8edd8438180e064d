/*
 * Puts the server's questions about a map's lines to the player and sends the answers back as
 * requests. Both line pickers share one menu routine, differing in reply keyword and owner filter.
 * Backing out of that menu or entering an empty value sends nothing, while a yes/no question gets
 * a reply either way.
 */
#include "game/netmsg/map_line_edits.h"

#include "engine/input/events.h"
#include "engine/speech/input.h"
#include "engine/util/variable_management.h"
#include "game/game_module.h"
#include "game/menus/builder_form.h"
#include "game/menus/menu_depth.h"
#include "game/menus/server_menu_stack.h"
#include "game/menus/yesno.h"
#include "game/netmsg/netloop.h"
#include "game/request_text.h"
#include "game/world/mainloop.h"

namespace {

constexpr const char* editline_separator = "SPLITS_THE_PARTS_OF_EDITLINE";

// Offers the lines of the message's text and sends `reply` and the chosen
// line. Only the leading keyword is taken off: a line may hold its text.
void line_menu(const netmessage& msg, const char* reply, bool skip_owner_lines) {
  const std::vector<std::string> lines = delinear(msg.rest());
  menu_depth depth("line menu");
  if (!depth.allowed()) return;
  frontend::menu& m = gm.m;
  m.reset(true);
  frontend::setupmenu();
  m.callback2 = mainloop;
  for (const std::string& line : lines) {
    if (skip_owner_lines && line.find("owner:") != std::string::npos) continue;
    m.add_item_tts(line, line);
  }
  const int result = m.run("Select a line");
  process_events();
  if (result == 0) return;
  // The chosen line is read back from the menu, not from `lines`: skipped owner lines would shift
  // an index into that list.
  send_request(reply + m.get_item_name(result));
}

}  // namespace

void menueditline(const netmessage& msg) { line_menu(msg, "editlinemenu ", true); }

void menudeleteline(const netmessage& msg) { line_menu(msg, "deleteline ", false); }

void editline(const netmessage& msg) {
  if (msg.field(1) == "back") return;
  const std::string description = msg.rest();
  const std::string value = get_input("Enter the new value for this line");
  if (value.empty()) return;
  // The separator stands twice, after the keyword and before the value, so blanks in either text
  // do not blur where they meet.
  send_request(std::string("editline") + editline_separator + " " + description + editline_separator + value);
}

void yesno_question(const netmessage& msg) {
  const std::string answer = yesno(string_replace(msg.message, "yesno ", "", true));
  send_request("yesno " + answer);
  if (answer == "no") reopen_server_menu(true);
}
