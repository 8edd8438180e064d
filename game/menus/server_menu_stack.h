#pragma once

#include <optional>
#include <string>

// The server-menu stack: the server menus the player chose in, so that
// leaving a later menu can go back to them. Four lists of g kept in step
// (g.p1 ids, g.p2 intros, g.p3 items texts, g.p4 cursor positions), the
// top last. Frame thread only.

struct server_menu_entry {
  std::string id;
  std::string intro;
  std::string items;
  int pos = 0;
  bool operator==(const server_menu_entry&) const = default;
};

// Appends an entry to the four lists.
void push_server_menu(const server_menu_entry& entry);
// Removes every entry with this id; the others keep their order.
void remove_server_menu(const std::string& id);
// Takes the top entry off the four lists; nothing when g.p1 is empty. A
// list out of step with g.p1 gives an empty part rather than reading past
// its end.
std::optional<server_menu_entry> pop_server_menu();
// Empties the four lists (g.p1 first).
void clear_server_menus();

// Goes back to the top menu: takes it off the stack, tells the server which
// menu is shown again ("mpacket <id>", then "mitems <items text>") when
// `announce` is true, shows it with g.serverside_menu at its old cursor
// and pumps the input events once when it closes. A request that cannot be
// sent ends the re-opening there (the entry stays taken off). Returns false,
// doing nothing, when the stack is empty.
bool reopen_server_menu(bool announce);
