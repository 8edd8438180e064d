#include "game/netmsg/buffer_messages.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "engine/input/events.h"
#include "engine/util/buffer.h"
#include "engine/util/variable_management.h"
#include "globals/globals.h"
#include "net/exchange.h"

namespace {

// The message without its keyword and the blank after it.
std::string filed_text(const netmessage& msg) { return net::without_prefix(msg.message, msg.field(0) + " "); }

void file_in(const netmessage& msg, const char* buffer) { add_buffer_item(buffer, filed_text(msg)); }

// Its size is reported, never its text.
bool launchmenu_within_bounds(const std::string& message, const std::string& items) {
  if (message.size() > max_launchmenu_bytes) {
    std::cerr << "launchmenu: refused a menu of " << message.size() << " bytes (at most " << max_launchmenu_bytes
              << ")\n";
    return false;
  }
  const auto entries = static_cast<std::size_t>(std::count(items.begin(), items.end(), '\t')) + 1;
  if (entries > max_launchmenu_entries) {
    std::cerr << "launchmenu: refused a menu of " << entries << " entries (at most " << max_launchmenu_entries
              << ")\n";
    return false;
  }
  return true;
}

}  // namespace

// A received message (field 2 not "to") makes its sender the one the reply
// key answers; a sent one leaves that alone.
void pm(const netmessage& msg) {
  const std::string& direction = msg.field(2);
  const std::string& other = msg.field(3);
  g.p.play_stationary("misc173.ogg", false);
  const std::string text = filed_text(msg);
  if (direction != "to") g.reply = string_replace(other, ":", "", true);
  add_buffer_item("friend messages", text);
}

void friend_message(const netmessage& msg) { file_in(msg, "friend messages"); }
void killn(const netmessage& msg) { file_in(msg, "death and kill notifications"); }
void mapmessage(const netmessage& msg) { file_in(msg, "map messages"); }
void groupmessage(const netmessage& msg) { file_in(msg, "group messages"); }
void groupnotification(const netmessage& msg) { file_in(msg, "group notifications"); }
void communitymessage(const netmessage& msg) { file_in(msg, "community messages"); }
void communitynotification(const netmessage& msg) { file_in(msg, "community notifications"); }
void nearinfo(const netmessage& msg) { file_in(msg, "near notifications"); }
void matchmessage(const netmessage& msg) { file_in(msg, "match messages"); }
void itemmessage(const netmessage& msg) { file_in(msg, "items"); }
void teammessage(const netmessage& msg) { file_in(msg, "team messages"); }
void adminmessage(const netmessage& msg) { file_in(msg, "admin messages"); }

// A title and an identifier hold their blanks as "[SPCE]"; the items keep
// the message's own text after the identifier. A menu past the bounds is
// dropped whole: the menu open, the keys of the frame and the match stay
// as they were.
void launchmenu(const netmessage& msg) {
  const std::string title = string_replace(msg.field(1), "[SPCE]", " ", true);
  const std::string id = string_replace(msg.field(2), "[SPCE]", " ", true);
  // No items after the identifier: an empty menu, which shows nothing.
  const std::string prefix = msg.field(0) + " " + msg.field(1) + " " + msg.field(2) + " ";
  const std::string items = msg.message.starts_with(prefix) ? msg.message.substr(prefix.size()) : "";
  if (!launchmenu_within_bounds(msg.message, items)) return;
  g.serverside_menu(id, title, items, 0);
  process_events();
}

void notify(const netmessage& msg) {
  const std::string text = filed_text(msg);
  g.p.play_stationary("notify.ogg", false);
  add_buffer_item("notifications", text);
}
