#include "game/world/players.h"

#include "globals/globals.h"

int get_player_index(const std::string& name) { return get_player_index(g.players, name); }
void spawn_player(double x, double y, double z, const std::string& map, const std::string& name,
                  int samplerate) {
  spawn_player(g.players, x, y, z, map, name, samplerate);
}
void remove_player(const std::string& name) { remove_player(g.players, name); }
void update_player_coordinates(const std::string&, double, double, double, const std::string&,
                               int) {}
void update_player_coordinates2(const std::string&, double, double, double, const std::string&,
                                int) {}
void install_voice_listener() {}
