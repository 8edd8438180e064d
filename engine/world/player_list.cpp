#include "engine/world/player_list.h"

int get_player_index(const player_list&, const std::string&) { return -1; }
std::shared_ptr<player> spawn_player(player_list& players, double x, double y, double z,
                                     const std::string& map, const std::string& name,
                                     int samplerate) {
  players.push_back(std::make_shared<player>(x, y, z, map, name, samplerate));
  return players.back();
}
std::shared_ptr<player> remove_player(player_list&, const std::string&) { return nullptr; }
std::shared_ptr<player> update_player_coordinates(player_list&, const std::string&, double,
                                                  double, double, const std::string&, int) {
  return nullptr;
}
bool valid_voice_samplerate(int) { return true; }
