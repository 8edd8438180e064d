/*
 * Builds a distance-sorted list of zones from the map's text entries, shows it in the shared menu
 * and turns the choice into the tracked point in g. The list is made once, before the menu runs,
 * so the distances are those from the player's position at opening and the order holds while the
 * world moves on. The menu entries follow that list exactly, which lets the result be used as an
 * index into it.
 */
#include "game/menus/zone_tracking.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/speech/speech.h"
#include "engine/util/variable_management.h"
#include "game/game_module.h"
#include "game/menus/menu_depth.h"
#include "game/world/mainloop.h"
#include "globals/globals.h"

namespace {

struct zone_distance {
  double distance;
  std::string name;
  int minx, miny, minz;
};

// A whole number in decimal notation; a sign and surrounding white space
// are accepted.
std::optional<int> whole_number(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  // from_chars takes a minus but no plus, so the plus is skipped by hand; without the check below,
  // "+-5" would pass as -5.
  if (begin < end && text[begin] == '+') {
    ++begin;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) return std::nullopt;
  }
  int value = 0;
  const char* first = text.data() + begin;
  const char* last = text.data() + end;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  // Text left over ("12.5", "12a"), no digits at all, or a number too large for int gives no
  // value.
  if (ec != std::errc{} || ptr != last) return std::nullopt;
  return value;
}

// The trackable zones, in the order of g.mapzones; nothing when one of
// them cannot be read.
std::optional<std::vector<zone_distance>> trackable_zones() {
  std::vector<zone_distance> zones;
  for (const std::string& entry : g.mapzones) {
    if (entry.find("trackable") == std::string::npos) continue;
    const std::vector<std::string> parts = string_split(entry, ":", true);
    std::optional<int> numbers[6];
    for (int i = 0; i < 6 && i < static_cast<int>(parts.size()); ++i) numbers[i] = whole_number(parts[i]);
    if (parts.size() < 7 || !std::all_of(std::begin(numbers), std::end(numbers), [](auto& n) { return n.has_value(); })) {
      std::cerr << "zone tracking: a trackable zone of this map cannot be read: " << entry << "\n";
      return std::nullopt;
    }
    const std::string& name = parts[6];
    if (name.empty()) continue;
    // The numbers at 1, 3 and 5 must be readable but aren't used. "10:20:5:8:0:3:..." gives the
    // corner (10, 5, 0), at distance 5 from a player at (13, 9, 0).
    const int minx = *numbers[0], miny = *numbers[2], minz = *numbers[4];
    const double distance = std::sqrt(std::pow(g.me.x - minx, 2) + std::pow(g.me.y - miny, 2) + std::pow(g.me.z - minz, 2));
    zones.push_back({distance, name, minx, miny, minz});
  }
  // Stable, so zones equally far away keep the map's order.
  std::stable_sort(zones.begin(), zones.end(),
                   [](const zone_distance& a, const zone_distance& b) { return a.distance < b.distance; });
  return zones;
}

}  // namespace

void zonemenu() {
  frontend::menu& m = gm.m;
  m.reset(true);
  const std::optional<std::vector<zone_distance>> zones = trackable_zones();
  if (!zones || zones->empty()) return;
  menu_depth depth("zone tracking menu");
  if (!depth.allowed()) return;
  for (const zone_distance& zone : *zones) m.add_item_tts(zone.name, zone.name);
  // Kept from before the menu runs: g.trackx may change meanwhile, but the choice must be read
  // against the entries actually offered.
  const bool offers_stop = g.trackx != -1;
  if (offers_stop) m.add_item_tts("stop tracking", "stop");
  frontend::setupmenu(false, true);
  m.callback2 = mainloop;
  const int choice = m.run("Select a zone to track.", true);
  if (choice <= 0) return;
  // Menu results count from 1. With three zones, 3 is the last zone (index 2) and 4 is the stop
  // entry (index 3, the list's size).
  const auto index = static_cast<std::size_t>(choice - 1);
  if (index < zones->size()) {
    const zone_distance& zone = (*zones)[index];
    speak("Tracking " + zone.name);
    g.tracked = true;
    g.trackx = zone.minx;
    g.tracky = zone.miny;
    g.trackz = zone.minz;
  } else if (offers_stop && index == zones->size()) {
    speak("Stopped tracking");
    // -1 in g.trackx is what keeps the stop entry out of the next menu.
    g.trackx = -1;
    g.tracky = -1;
    g.tracked = false;
  }
}
