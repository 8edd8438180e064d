/*
 * Decodes the whole inventory payload before touching the player's state, so one bad entry rejects
 * the record and the old inventory stays. The size is checked before parsing, then the shape, then
 * each name and count.
 */
#include "game/netmsg/inventory_record.h"

#include <iostream>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "game/menus/inventory_menu.h"

std::optional<inventory_record> decode_inventory_record(std::string_view payload) {
  if (payload.size() > max_inventory_record_bytes) return std::nullopt;
  // The parser also refuses text that is not valid UTF-8.
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(payload, nullptr, /*allow_exceptions=*/false);
  // Text that fails to parse gives a discarded value, which is not an object, so it ends here too.
  if (!json.is_object() || json.size() > max_inventory_items) return std::nullopt;
  inventory_record record;
  for (const auto& [name, count] : json.items()) {
    if (name.empty() || name.size() > max_inventory_name_bytes) return std::nullopt;
    long long value = 0;
    if (count.is_number_unsigned()) {
      // Compared while still unsigned: 18446744073709551615 would become -1 in the cast and pass
      // the range test below.
      if (count.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
        return std::nullopt;
      value = static_cast<long long>(count.get<unsigned long long>());
    } else if (count.is_number_integer()) {
      value = count.get<long long>();
    } else {
      return std::nullopt;  // 2.5, "3", true, null ...
    }
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    record.emplace(name, static_cast<int>(value));
  }
  return record;
}

void inventory_message(const netmessage& msg) {
  std::optional<inventory_record> record = decode_inventory_record(msg.message);
  if (!record) {
    std::cerr << "netloop: dropped an inventory record of " << msg.message.size() << " bytes: not a valid record\n";
    return;
  }
  g.inv = std::move(*record);
  if (g.invmenu) refresh_inventory_menu();
}
