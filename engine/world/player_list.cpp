#include "engine/world/player_list.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

bool valid_voice_samplerate(int samplerate) {
  return samplerate == 8000 || samplerate == 12000 || samplerate == 16000 ||
         samplerate == 24000 || samplerate == 48000;
}

int get_player_index(const player_list& players, const std::string& name) {
  for (std::size_t i = 0; i < players.size(); ++i)
    if (players[i] && players[i]->name == name) return static_cast<int>(i);
  return -1;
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
