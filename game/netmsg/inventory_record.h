#pragma once

#include <optional>
#include <string_view>

#include "game/netmsg/netloop.h"
#include "globals/globals.h"

// The inventory record of channel 19: the player's whole inventory, sent
// by the server whenever it changes. Its encoding is a JSON object of item
// names to whole-number counts, in the server's order:
//   {"pistol": 1, "bandage": 3}
// Data only: nothing else is built from it. Bounded: at most
// max_inventory_record_bytes, max_inventory_items items, names of 1 to
// max_inventory_name_bytes bytes, counts that fit an int. A name given
// twice keeps its place and its last count.

inline constexpr std::size_t max_inventory_record_bytes = 256 * 1024;
inline constexpr std::size_t max_inventory_items = 4096;
inline constexpr std::size_t max_inventory_name_bytes = 256;

using inventory_record = ordered_map<std::string, int>;

// The record the payload holds, or nothing when it is not a valid record.
std::optional<inventory_record> decode_inventory_record(std::string_view payload);

// Channel 19: replaces g.inv with the record and, while the inventory menu
// is open (g.invmenu), rebuilds its entries. A record that does not decode
// changes nothing (one line on stderr).
void inventory_message(const netmessage& msg);
