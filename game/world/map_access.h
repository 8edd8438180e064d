#pragma once

// The map of the current match, bound to the shared state: lookups at a
// position, the server's map edits, the player's walk step and the
// look-around camera. The string lists of g (map, mapzones, mapstairs,
// reverbs, echos, eaxreverbs, signs, mapignore_ambiences) mirror the loaded
// elements as texts, and g's area lookups (get_reverb_at, get_echo_at,
// get_eaxreverb_at, get_ignore_ambience_at) answer from this map.
//
// All of it runs on the frame thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world/ambience.h"
#include "engine/world/door.h"
#include "engine/world/map.h"
#include "engine/world/rotation.h"
#include "globals/slot_texts.h"

// The one map of the process.
world_map& current_map();

// Places the area lookups on g (idempotent; load_map and clear_map do it
// too, and the game module does it when it loads).
void install_map_lookups();

// Replaces the map with the server's map text; its doors, signs and
// ambience sources take effect. Never throws on bad text: bad lines are
// skipped.
void load_map(const std::string& text);
// Drops the whole map (tiles, zones, areas, doors of the map, sources).
void clear_map();

// A map read from its text with everything the game keeps of it made
// ready: the texts g mirrors it in and its doors. Making one touches no
// shared state, so it may run on any thread; only putting it in place is
// the frame's. load_map is the two in one.
struct prepared_map {
  world_map map;
  slot_texts platforms, zones;
  std::vector<std::string> stairs, reverbs, echos, eaxreverbs, signs, ignore_ambiences;
  std::vector<std::shared_ptr<door>> doors;
  ambience_sources sources;
};
std::unique_ptr<prepared_map> prepare_map(std::string_view text);
// Puts the prepared map in place of the current one (frame thread), as
// load_map does. It costs what swapping the lists costs: `fresh` then holds
// the old map, which its owner may free on any thread.
void install_map(prepared_map& fresh);

// ---- Lookups ---------------------------------------------------------------
// The tile type at the point: "" for none, otherwise its name ("air",
// "wall..." or a surface).
std::string get_tile_at(double x, double y, double z);
// The staircase's tile type at the point, "" where there is none.
std::string get_staircase_at(double x, double y, double z);
// The zone's name at the point, "" where there is none.
std::string get_zone_at(double x, double y, double z);
std::shared_ptr<const reverb_zone> get_reverb_at(double x, double y, double z);
std::shared_ptr<const echo_zone> get_echo_at(double x, double y, double z);
std::shared_ptr<const eaxreverb_zone> get_eaxreverb_at(double x, double y, double z);
bool get_ignore_ambience_at(double x, double y, double z);

// ---- The server's map edits -------------------------------------------------
void spawn_zone(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                const std::string& name);
void remove_zone(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                 const std::string& name);
void update_zone(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                 const std::string& name, double minx2, double maxx2, double miny2, double maxy2,
                 double minz2, double maxz2, const std::string& name2);
void spawn_platform(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                    const std::string& type);
void remove_platform(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                     const std::string& type);
void update_platform(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                     const std::string& type, double minx2, double maxx2, double miny2,
                     double maxy2, double minz2, double maxz2, const std::string& type2);

// ---- The player's walk -----------------------------------------------------
// One step of the player toward Forward, Backward, Left or Right of the
// facing (snapped to eight directions). A wall ahead blocks it: the wall's
// sound plays and nothing is sent. Otherwise g.me moves one tile (a
// staircase changes its height), playstep() sounds, and "move_to_a x y z"
// goes to the server unreliably on channel 0. Returns whether the player
// moved. Other directions change nothing.
bool move_player(int direction);
// The footstep of the surface at g.me (nothing where there is no tile).
void playstep();

// ---- The look-around camera --------------------------------------------------
// The tile name at g.camera ("" for none).
std::string gct();
// Moves g.camera one tile: Left lowers x, Right raises it, Backward lowers
// y, Forward raises it.
void cameramove(int direction);
// The sound of the camera's position: its surface's step, heard at the
// camera from the player.
void playcamera();

// The footstep sound name of a surface, "" when the pack has none for it.
// A surface's steps are "<surface>step1.ogg" .. "<surface>step5.ogg"; a
// name the pack lacks is remembered and not tried again.
std::string step_sound(const std::string& surface);
