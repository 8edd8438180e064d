#include "engine/world/player_list.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <unordered_map>

bool valid_voice_samplerate(int samplerate) {
  return samplerate == 8000 || samplerate == 12000 || samplerate == 16000 ||
         samplerate == 24000 || samplerate == 48000;
}

namespace {

// Where each name was last found, so that the position reports of a crowd
// find their player at once instead of walking the list for each. A place
// is only a hint: it is checked against the list, which others may change
// (a departure shifts those after it, a reset empties it), and a name not
// where the hint says is looked for again. Per thread, as each keeps its
// own lists.
struct found_places {
  const player_list* list = nullptr;
  std::unordered_map<std::string, std::size_t> place;
};

bool named(const player_list& players, std::size_t i, const std::string& name) {
  return players[i] && players[i]->name == name;
}

// From `hint` down first: a departure moves those after it one place down,
// so a name found before is a few places below where it was.
int walk_for(const player_list& players, const std::string& name, std::size_t hint) {
  if (players.empty()) return -1;
  const std::size_t start = std::min(hint, players.size() - 1);
  for (std::size_t i = start + 1; i-- > 0;)
    if (named(players, i, name)) return static_cast<int>(i);
  for (std::size_t i = start + 1; i < players.size(); ++i)
    if (named(players, i, name)) return static_cast<int>(i);
  return -1;
}

}  // namespace

int get_player_index(const player_list& players, const std::string& name) {
  thread_local found_places found;
  if (found.list != &players) {
    found.list = &players;
    found.place.clear();
  }
  std::size_t hint = 0;
  if (const auto it = found.place.find(name); it != found.place.end()) {
    hint = it->second;
    if (hint < players.size() && named(players, hint, name)) return static_cast<int>(hint);
    found.place.erase(it);
  }
  const int index = walk_for(players, name, hint);
  if (index >= 0) {
    // Only names once listed are kept; departed ones go with the lot.
    if (found.place.size() >= 2 * max_players) found.place.clear();
    found.place.emplace(name, static_cast<std::size_t>(index));
  }
  return index;
}

std::shared_ptr<player> spawn_player(player_list& players, double x, double y, double z,
                                     const std::string& map, const std::string& name,
                                     int samplerate) {
  if (!valid_voice_samplerate(samplerate))
    throw std::invalid_argument("voice sample rate " + std::to_string(samplerate) +
                                " is not one Opus decodes at");
  if (players.size() >= max_players && get_player_index(players, name) < 0) {
    std::cerr << "players: " << name << " not added, " << max_players << " are present\n";
    return nullptr;
  }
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
  std::shared_ptr<player> gone = std::move(players[static_cast<std::size_t>(index)]);
  players.erase(players.begin() + index);
  if (gone) gone->stop_voice();
  return gone;
}

std::shared_ptr<player> update_player_coordinates(player_list& players, const std::string& map,
                                                  double x, double y, double z,
                                                  const std::string& name, int facing) {
  const int index = get_player_index(players, name);
  if (index < 0) return nullptr;
  const auto& p = players[static_cast<std::size_t>(index)];
  const bool moved = p->x != x || p->y != y || p->z != z || p->map != map;
  p->x = x;
  p->y = y;
  p->z = z;
  p->map = map;
  p->facing = facing;
  return moved ? p : nullptr;
}
