/*
 * Moves a look-around camera through the map while G is held and puts it back on the player in
 * frames where G is up. The position lives in g.camera, which the level and direction moves change
 * and the report reads. Because the camera is reset while G is up, a new look starts from where
 * the player stands.
 */
#include "game/controls/camera.h"

#include <SDL.h>

#include <cmath>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "engine/util/variable_management.h"
#include "game/request_text.h"
#include "game/world/map_access.h"
#include "globals/globals.h"

namespace {

// A match anywhere in the tile name counts, not just a tile called exactly "wall".
bool is_wall_at_camera() { return string_contains(get_tile_at(g.camera.x, g.camera.y, g.camera.z), "wall", 1) > -1; }

// One level down or up; a wall there sends the camera back at once,
// without a second sound.
void camera_level(int step) {
  // The sound is played at the level tried, before the wall test: from z 4 with step -1 it plays
  // at 3, and a wall there restores 4.
  g.camera.z += step;
  playcamera();
  if (is_wall_at_camera()) g.camera.z -= step;
}

std::string rounded_coordinate(double value) { return number_text(std::nearbyint(value)); }

}  // namespace

frame_step look_around_camera(const std::shared_ptr<frame_closure>&) {
  if (key_down(SDLK_g) && g.watching.empty()) {
    if (key_pressed(SDLK_t) && (g.admin || g.builder)) {
      speak(gct() + " at " + rounded_coordinate(g.camera.x) + " , " + rounded_coordinate(g.camera.y) + ", " + rounded_coordinate(g.camera.z));
      playcamera();
      return frame_step::end_frame;
    }
    // The repeat objects are asked only where there is no staircase.
    if (get_staircase_at(g.camera.x, g.camera.y, g.camera.z).empty() && g.kpgdn.pressing()) camera_level(-1);
    // The staircase is asked for again because a step down just above may have changed z.
    if (get_staircase_at(g.camera.x, g.camera.y, g.camera.z).empty() && g.kpgup.pressing()) camera_level(1);
    // One row for each walking key: the layout it belongs to, its repeat object, the map edge test
    // and the direction. The edge tests read g when called, so a second key in the same frame is
    // judged by the position the first one left.
    struct move {
      int usesub;
      key_hold& key;
      bool (*within)();
      int direction;
    };
    const move moves[] = {
        {0, g.ka, [] { return g.camera.x > 0; }, g.Left},
        {1, g.kleft, [] { return g.camera.x > 0; }, g.Left},
        {0, g.kd, [] { return g.camera.x < g.max.x; }, g.Right},
        {1, g.kright, [] { return g.camera.x < g.max.x; }, g.Right},
        {0, g.ks, [] { return g.camera.y > 0; }, g.Backward},
        {1, g.kdown, [] { return g.camera.y > 0; }, g.Backward},
        {0, g.kw, [] { return g.camera.y < g.max.y; }, g.Forward},
        {1, g.kup, [] { return g.camera.y < g.max.y; }, g.Forward},
    };
    for (const move& m : moves) {
      // The layout is compared first, so the repeat objects of the unused layout are not asked.
      if (g.usesub == m.usesub && m.key.pressing() && m.within()) cameramove(m.direction);
    }
  }
  if (key_up(SDLK_g)) {
    g.camera.x = g.me.x;
    g.camera.y = g.me.y;
    g.camera.z = g.me.z;
  }
  return frame_step::go_on;
}
