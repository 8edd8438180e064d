#include "game/netmsg/map_edits.h"

#include <array>

#include "engine/util/variable_management.h"
#include "game/menus/ticket_dialogs.h"
#include "game/menus/value_conversions.h"
#include "game/world/map_access.h"
#include "game/world/positions.h"
#include "globals/globals.h"
#include "net/exchange.h"

namespace {

// Six numbers and a text, starting at field `first`: read whole before the
// map is touched.
struct area_set {
  std::array<double, 6> n{};
  std::string text;
};

area_set read_set(const netmessage& msg, std::size_t first) {
  area_set set;
  for (std::size_t i = 0; i < 6; ++i) set.n[i] = msg.coordinate(first + i);
  set.text = msg.field(first + 6);
  return set;
}

// After a removal or a change the player may stand on nothing or in
// another zone.
void recheck_ground_and_zone() {
  if (g.fallcheck) g.fallcheck();
  checkloc();
}

using set_edit = void (*)(double, double, double, double, double, double, const std::string&);
using pair_edit = void (*)(double, double, double, double, double, double, const std::string&, double,
                           double, double, double, double, double, const std::string&);

// One set read whole, then handed to the map. An addition or a removal
// changes what lies under a point, so the tile cache goes.
void edit_one(const netmessage& msg, set_edit edit) {
  const auto s = read_set(msg, 1);
  edit(s.n[0], s.n[1], s.n[2], s.n[3], s.n[4], s.n[5], s.text);
  g.tile_cache.clear();
}

// Two sets: the one to change and its new values.
void edit_pair(const netmessage& msg, pair_edit edit) {
  const auto a = read_set(msg, 1), b = read_set(msg, 8);
  edit(a.n[0], a.n[1], a.n[2], a.n[3], a.n[4], a.n[5], a.text, b.n[0], b.n[1], b.n[2], b.n[3], b.n[4],
       b.n[5], b.text);
  recheck_ground_and_zone();
}

}  // namespace

void addzone(const netmessage& msg) { edit_one(msg, spawn_zone); }

void removezone(const netmessage& msg) {
  edit_one(msg, remove_zone);
  recheck_ground_and_zone();
}

void updatezone(const netmessage& msg) { edit_pair(msg, update_zone); }
void addplatform(const netmessage& msg) { edit_one(msg, spawn_platform); }

void removeplatform(const netmessage& msg) {
  edit_one(msg, remove_platform);
  recheck_ground_and_zone();
}

void updateplatform(const netmessage& msg) { edit_pair(msg, update_platform); }

void viewticket(const netmessage& msg) {
  ticket_dialog(msg.field(1), msg.field(2), strtobool(msg.field(3)), strtobool(msg.field(4)));
}

void viewticket2(const netmessage& msg) {
  ticket_dialog2(msg.field(1), msg.field(2), strtobool(msg.field(3)), strtobool(msg.field(4)));
}

void ticketcreate(const netmessage&) { create_ticket_dialog(); }

// "invcat <category> <entry> <entry> ...": the entries after the category,
// cut at every single blank (empty entries kept).
void invcat(const netmessage& msg) {
  const std::string rest = net::without_prefix(msg.message, "invcat ");
  const std::string key = rest.substr(0, rest.find(' '));
  const std::string entries = net::without_prefix(rest, key + " ");
  g.invcategories[key] = entries == rest ? std::vector<std::string>{} : string_split(entries, " ", true);
}
