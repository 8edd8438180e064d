/*
 * Chooses one of two rain loops for a position, with the listener and the camera sharing one
 * chooser but passing different outdoor words. The tests run in order and the first that applies
 * decides; a map name matching nothing counts as indoors.
 */
#include "game/world/rain.h"

#include <initializer_list>
#include <string_view>

#include "engine/world/rotation.h"
#include "globals/globals.h"

namespace {

constexpr const char* indoor_loop = "rainhome.ogg";
constexpr const char* outdoor_loop = "rainext.ogg";

std::string choose_rain_loop(const vector& place, std::initializer_list<std::string_view> outdoor_words) {
  if (g.get_ignore_ambience_at(round_coordinate(place.x), round_coordinate(place.y),
                               round_coordinate(place.z)))
    return indoor_loop;
  const std::string& map = g.mapname;
  if (map == "lobby") return indoor_loop;
  // Must stay ahead of the outdoor words: "main_basement" contains "main" too, yet has to give the
  // indoor loop.
  if (map.find("basement") != std::string::npos) return indoor_loop;
  if (map.find("match") != std::string::npos) return indoor_loop;
  for (std::string_view word : outdoor_words) {
    // Matches anywhere in the name, case-sensitively. For "flag_1" the listener's list has "flag"
    // and gives rainext.ogg; the camera's has no match and falls through to rainhome.ogg.
    if (map.find(word) != std::string::npos) return outdoor_loop;
  }
  return indoor_loop;
}

}  // namespace

std::string get_rain_sound() {
  return choose_rain_loop(g.me, {"flag", "massacre", "main", "zombie"});
}

// The camera never hears the flag maps' outdoor rain.
std::string get_rain_sound_camera() {
  return choose_rain_loop(g.camera, {"massacre", "main", "zombie"});
}
