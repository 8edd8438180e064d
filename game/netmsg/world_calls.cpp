#include "game/netmsg/world_calls.h"

#include "engine/world/player.h"
#include "globals/globals.h"

world_checks world_check;

namespace {
void run(const std::function<void()>& step) {
  if (step) step();
}
}  // namespace

void run_fallcheck() { run(g.fallcheck); }
void run_checkloc() { run(world_check.checkloc); }
void run_positions() { run(world_check.positions); }
void run_death() { run(world_check.death); }

// PROVISIONAL until the world modules land.
std::shared_ptr<player> find_player(const std::string& name) {
  for (const auto& p : g.players)
    if (p && p->name == name) return p;
  return nullptr;
}
void add_player(double x, double y, double z, const std::string& map, const std::string& name,
                int samplerate) {
  g.players.push_back(std::make_shared<player>(x, y, z, map, name, samplerate));
}
void remove_player_named(const std::string& name) {
  for (auto it = g.players.begin(); it != g.players.end(); ++it) {
    if ((*it)->name == name) {
      g.players.erase(it);
      return;
    }
  }
}
void move_listed_player(const std::string& map, double x, double y, double z,
                        const std::string& name, int facing) {
  if (auto p = find_player(name)) {
    p->map = map;
    p->x = x;
    p->y = y;
    p->z = z;
    p->facing = facing;
  }
}
void move_listed_player2(const std::string& map, double x, double y, double z,
                         const std::string& name, int facing) {
  move_listed_player(map, x, y, z, name, facing);
}
void load_map_text(const std::string&) {}
std::string tile_at(double, double, double) { return ""; }
void place_door(double, double, double, double, double, double, double, const std::string&,
                const std::string&, const std::string&, const std::string&) {}
