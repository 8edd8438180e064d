#pragma once

// The inventory menu (the I key in a match): every item of g.inv with its
// count, in the server's order. While it is open the world goes on, a new
// inventory record rebuilds its entries (fill_inventory_items), and
// invclb lets the player act on the focused item:
//   Left   draws it into hand 1 ("draw <name>"),
//   Right  draws it into hand 2 ("draw2 <name>"),
//   Backspace or the controller's "invdrop" button drops it.
// Tells the server "xplay invopen" / "xplay invclose" (not in the lobby);
// on the map "jail" it opens nothing, with no items it says "No items".
// Choosing an entry closes the menu and keeps its place in g.invpos.
// The caller sets g.invmenu while it runs.
void invmenu();

// The inventory menu's per-frame callback.
void invclb();

// Replaces the shared menu object's entries with one per item of g.inv:
// "<name>: You have <count>." named <name>, and the intro the menu says
// again with their count. Options, callback and cursor stay as they are.
void fill_inventory_items();

// A new inventory record while the inventory menu is open (g.invmenu): its
// entries are rebuilt at once, or, while another menu runs inside it (a
// server menu opened meanwhile), as soon as the inventory menu runs again,
// so the other menu's entries are never touched.
void refresh_inventory_menu();
