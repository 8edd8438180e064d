#include "game/world/map_access.h"

#include "globals/globals.h"

world_map& current_map() {
  static world_map map;
  return map;
}
void install_map_lookups() {}
void load_map(const std::string&) {}
void clear_map() {}
std::string get_tile_at(double, double, double) { return {}; }
std::string get_staircase_at(double, double, double) { return {}; }
std::string get_zone_at(double, double, double) { return {}; }
std::shared_ptr<const reverb_zone> get_reverb_at(double, double, double) { return {}; }
std::shared_ptr<const echo_zone> get_echo_at(double, double, double) { return {}; }
std::shared_ptr<const eaxreverb_zone> get_eaxreverb_at(double, double, double) { return {}; }
bool get_ignore_ambience_at(double, double, double) { return false; }
void spawn_zone(double, double, double, double, double, double, const std::string&) {}
void remove_zone(double, double, double, double, double, double, const std::string&) {}
void update_zone(double, double, double, double, double, double, const std::string&, double,
                 double, double, double, double, double, const std::string&) {}
void spawn_platform(double, double, double, double, double, double, const std::string&) {}
void remove_platform(double, double, double, double, double, double, const std::string&) {}
void update_platform(double, double, double, double, double, double, const std::string&, double,
                     double, double, double, double, double, const std::string&) {}
bool move_player(int) { return false; }
void playstep() {}
std::string gct() { return {}; }
void cameramove(int) {}
void playcamera() {}
std::string step_sound(const std::string&) { return {}; }
