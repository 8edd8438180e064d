#pragma once

// The player's inventory (g.inv, the server's record of channel 19) and the
// current item within the category g.invcategory.

#include <string>

// Steps the current item forward (1) or back (0) within g.invcategory and
// speaks it with its count; speaks that the category is empty otherwise.
void cycle_inv(int direction);
// Asks the server to use the current item ("useitem " + name).
void useitem();
// Asks the server to drop `item` (the empty text: the current item); with
// `all` every one of them. Speaks when there is nothing to drop.
void dropitem(const std::string& item, bool all);
// The current item becomes the favourite of U (set_favoriitem) or of Y
// (set_favoriitem2); the settings are saved.
void set_favoriitem();
void set_favoriitem2();
// How many of `item` the player holds (0 when none).
int get_item_count(const std::string& item);
// The current item of g.invcategory, "" when the category holds none.
std::string current_item();
