/*
 * Remembers menus in four parallel lists of g that are pushed, erased and popped together, g.p1
 * deciding whether an entry exists. Re-opening pops the top, announces it if asked, then runs it.
 * That run can push or pop entries itself before it returns.
 */
#include "game/menus/server_menu_stack.h"

#include <algorithm>
#include <utility>

#include "engine/input/events.h"
#include "game/menus/server_menu.h"
#include "game/request_text.h"
#include "globals/globals.h"

namespace {

template <class T>
T take_top(std::vector<T>& list) {
  if (list.empty()) return T{};
  T top = std::move(list.back());
  list.pop_back();
  return top;
}

}  // namespace

void push_server_menu(const server_menu_entry& entry) {
  g.p1.push_back(entry.id);
  g.p2.push_back(entry.intro);
  g.p3.push_back(entry.items);
  g.p4.push_back(entry.pos);
}

void remove_server_menu(const std::string& id) {
  // The lists are walked by index of g.p1; an entry is removed from all
  // four at once.
  for (std::size_t i = g.p1.size(); i-- > 0;) {
    // Going from the end down, an erase shifts only entries already checked: removing "a" from a,
    // b, a takes index 2, then 0, and leaves b.
    if (g.p1[i] != id) continue;
    g.p1.erase(g.p1.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < g.p2.size()) g.p2.erase(g.p2.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < g.p3.size()) g.p3.erase(g.p3.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < g.p4.size()) g.p4.erase(g.p4.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

std::optional<server_menu_entry> pop_server_menu() {
  if (g.p1.empty()) return std::nullopt;
  server_menu_entry entry;
  entry.id = take_top(g.p1);
  entry.intro = take_top(g.p2);
  entry.items = take_top(g.p3);
  entry.pos = take_top(g.p4);
  return entry;
}

void clear_server_menus() {
  g.p1.clear();
  g.p2.clear();
  g.p3.clear();
  g.p4.clear();
}

bool reopen_server_menu(bool announce) {
  // Taken off before it is shown, so a choice made in it can push it again without leaving a
  // duplicate.
  const std::optional<server_menu_entry> top = pop_server_menu();
  if (!top) return false;
  if (announce) {
    // True even though nothing is shown, because the entry has already left the stack.
    if (!send_request(request_text("mpacket", top->id))) return true;
    if (!send_request(request_text("mitems", top->items))) return true;
  }
  // The function published on g goes first; the direct call serves while none is set.
  if (g.serverside_menu) {
    g.serverside_menu(top->id, top->intro, top->items, top->pos);
  } else {
    serverside_menu(top->id, top->intro, top->items, top->pos);
  }
  process_events();
  return true;
}
