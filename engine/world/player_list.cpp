/*
 * Keeps the records of the players present in two parallel vectors, the records and their arrival
 * numbers, with a map from name to arrival number beside them. A lookup goes from name to arrival
 * number to position, and the free functions at the end reach a player by that route. Spawning
 * runs through removal first, so a replaced player's voice is stopped before the new record is
 * appended.
 */
#include "engine/world/player_list.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

bool valid_voice_samplerate(int samplerate) {
  return samplerate == 8000 || samplerate == 12000 || samplerate == 16000 ||
         samplerate == 24000 || samplerate == 48000;
}

player_list::player_list(std::initializer_list<value_type> records) {
  for (const auto& record : records) push_back(record);
}

void player_list::push_back(value_type record) {
  // The counter never goes back, not even in clear(), so arrivals_ stays sorted, as the binary
  // search in index_of needs.
  const std::uint64_t arrival = next_arrival_++;
  // The name has to be read here, before the record is moved into the vector and the pointer is
  // left null.
  if (record) arrival_of_.insert_or_assign(record->name, arrival);
  records_.push_back(std::move(record));
  arrivals_.push_back(arrival);
}

// `index` must be below size(), as nothing checks it here. Both vectors lose the same position,
// which keeps each record beside its number.
player_list::value_type player_list::take(std::size_t index) {
  value_type gone = std::move(records_[index]);
  if (gone) {
    // Unless a newer record took the name over.
    const auto it = arrival_of_.find(gone->name);
    // With one name pushed as arrivals 3 and 7, the map holds 7: taking the record numbered 3
    // leaves the entry alone, taking 7 erases it.
    if (it != arrival_of_.end() && it->second == arrivals_[index]) arrival_of_.erase(it);
  }
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
  arrivals_.erase(arrivals_.begin() + static_cast<std::ptrdiff_t>(index));
  return gone;
}

void player_list::clear() {
  // The records go only once the list and its index are empty again.
  const std::vector<value_type> gone = std::move(records_);
  records_.clear();
  arrivals_.clear();
  arrival_of_.clear();
}

int player_list::index_of(const std::string& name) const {
  const auto it = arrival_of_.find(name);
  if (it == arrival_of_.end()) return -1;
  // If arrivals 0, 1, 2, 3 lose the second record, 0, 2, 3 remain, and a name filed under 3 is
  // found at position 2.
  const auto at = std::lower_bound(arrivals_.begin(), arrivals_.end(), it->second);
  return static_cast<int>(at - arrivals_.begin());
}

int get_player_index(const player_list& players, const std::string& name) {
  return players.index_of(name);
}

std::shared_ptr<player> spawn_player(player_list& players, double x, double y, double z,
                                     const std::string& map, const std::string& name,
                                     int samplerate) {
  if (!valid_voice_samplerate(samplerate))
    throw std::invalid_argument("voice sample rate " + std::to_string(samplerate) +
                                " is not one Opus decodes at");
  // A full list still accepts a name it already holds, since the old record leaves before the new
  // one enters and the size does not grow.
  if (players.size() >= max_players && get_player_index(players, name) < 0) {
    std::cerr << "players: " << name << " not added, " << max_players << " are present\n";
    return nullptr;
  }
  // Built before the old record is removed, so an exception here leaves the list as it was.
  auto record = std::make_shared<player>(x, y, z, map, name, samplerate);
  // A second arrival under a name already listed replaces the first record,
  // so lookups by name never find a stale one.
  remove_player(players, name);
  players.push_back(record);
  return record;
}

std::shared_ptr<player> remove_player(player_list& players, const std::string& name) {
  const int index = get_player_index(players, name);
  if (index < 0) return nullptr;
  std::shared_ptr<player> gone = players.take(static_cast<std::size_t>(index));
  if (gone) gone->stop_voice();
  return gone;
}

std::shared_ptr<player> update_player_coordinates(player_list& players, const std::string& map,
                                                  double x, double y, double z,
                                                  const std::string& name, int facing) {
  const int index = get_player_index(players, name);
  if (index < 0) return nullptr;
  const auto& p = players[static_cast<std::size_t>(index)];
  // Compared before the fields are overwritten. A change of map counts as a move, while a change
  // of facing alone is stored but gives null.
  const bool moved = p->x != x || p->y != y || p->z != z || p->map != map;
  p->x = x;
  p->y = y;
  p->z = z;
  p->map = map;
  p->facing = facing;
  return moved ? p : nullptr;
}
