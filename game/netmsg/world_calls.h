#pragma once

// What the message handlers call of the world: the other players' list and
// the frame housekeeping's checks.

#include <functional>
#include <memory>
#include <string>

class player;

// The listed player of that name, or null.
std::shared_ptr<player> find_player(const std::string& name);
// Appends a new player record at the end of g.players.
void add_player(double x, double y, double z, const std::string& map, const std::string& name,
                int samplerate);
// Takes the named player out of g.players.
void remove_player_named(const std::string& name);
// Moves a listed player (the server's two kinds of position report).
void move_listed_player(const std::string& map, double x, double y, double z,
                        const std::string& name, int facing);
void move_listed_player2(const std::string& map, double x, double y, double z,
                         const std::string& name, int facing);

// The map: loading its text, the tile name at a point ("" for none), and
// placing a door (position, then the door's own values as the server
// orders them).
void load_map_text(const std::string& text);
std::string tile_at(double x, double y, double z);
void place_door(double x, double y, double z, double a, double b, double c, double d,
                const std::string& s1, const std::string& s2, const std::string& s3,
                const std::string& s4);

// The checks of the frame housekeeping that some messages run at once: the
// zone announcement, the position watch (listeners, voices, zone and fall
// checks after a move) and the death sequence. The world code installs
// them when the game module loads; until then a call does nothing. The fall
// check is the one stored on g (g.fallcheck).
struct world_checks {
  std::function<void()> checkloc;
  std::function<void()> positions;
  std::function<void()> death;
};
extern world_checks world_check;

void run_fallcheck();
void run_checkloc();
void run_positions();
void run_death();
