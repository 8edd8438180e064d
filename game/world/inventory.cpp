/*
 * Keeps a position, g.invpos, in the items of the chosen category and turns the item there into
 * server requests or a saved favourite. cycle_inv sets the position and notes its category in
 * gm.cycled_category; current_item reads both back for the other actions, so cycling comes first.
 * Using or dropping only sends a request and leaves g.inv as it is.
 */
#include "game/world/inventory.h"

#include "engine/speech/speech.h"
#include "engine/world/inventory.h"
#include "game/game_module.h"
#include "game/request_text.h"
#include "globals/globals.h"

namespace {

std::vector<std::string> category_items() {
  return items_in_category(g.inv, g.invcategories, g.invcategory);
}

void speak_no_item() { speak("No item selected."); }

void set_favourite(std::string& favourite, const char* told) {
  const std::string item = current_item();
  if (item.empty()) return speak_no_item();
  favourite = item;
  speak(item + told);
  if (g.writeprefs) g.writeprefs();
}

}  // namespace

int get_item_count(const std::string& item) {
  auto it = g.inv.find(item);
  return it == g.inv.end() ? 0 : it->second;
}

std::string current_item() {
  // The position counts only for the category it was cycled in; after a switch it would pick an
  // unrelated item.
  if (gm.cycled_category != g.invcategory) return {};
  const auto items = category_items();
  // The list is built anew on each call and may be shorter than when the position was set.
  if (g.invpos < 0 || g.invpos >= static_cast<int>(items.size())) return {};
  return items[static_cast<std::size_t>(g.invpos)];
}

void cycle_inv(int direction) {
  const auto items = category_items();
  if (items.empty()) {
    speak("You have no " + g.invcategory + ".");
    return;
  }
  // -1 means no position yet, so the old category's index is not carried over.
  const int from = gm.cycled_category == g.invcategory ? g.invpos : -1;
  gm.cycled_category = g.invcategory;
  g.invpos = step_position(from, static_cast<int>(items.size()), direction == 1 ? 1 : 0);
  const std::string& item = items[static_cast<std::size_t>(g.invpos)];
  speak(item + ": " + std::to_string(get_item_count(item)));
}

void useitem() {
  const std::string item = current_item();
  if (item.empty()) return speak_no_item();
  send_request("useitem " + item);
}

void dropitem(const std::string& item, bool all) {
  const std::string name = item.empty() ? current_item() : item;
  if (name.empty()) return speak_no_item();
  send_request((all ? "dropall " : "dropitem ") + name);
}

void set_favoriitem() { set_favourite(g.favoriitem, " set as favourite."); }
void set_favoriitem2() { set_favourite(g.favoriitem2, " set as second favourite."); }
