#include "game/world/map_access.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "game/request_text.h"
#include "game/world/doors.h"
#include "game/world/sources.h"
#include "game/world/world_sounds.h"
#include "globals/globals.h"

namespace {

// After an edit of one element: the list of g that mirrors that kind takes
// the share of the map's sweep of its empty slots that the edit took (see
// world_map::sweep), then the element's text at its slot. A list that has
// fallen out of step with the map's slots (set from elsewhere) is written
// anew.
enum class edit { added, removed, changed };
void mirror_edit(bool done, edit what, slot_texts& texts, std::string_view kind) {
  if (!done) return;
  const world_map& m = current_map();
  const slot_sweep sweep = m.sweep(kind);
  texts.follow(sweep);
  const std::size_t slot = m.last_slot();
  if (what == edit::added) {
    texts.reserve(m.slot_room(kind));
    texts.push_back(m.element_text(kind, slot));
  }
  else if (what == edit::removed) texts.erase_slot(slot);
  else texts.set_slot(slot, m.element_text(kind, slot));
  if (texts.slots() != m.slot_count(kind) || !(texts.sweep() == sweep)) texts = m.texts(kind);
}

bool is_wall(std::string_view tile) { return tile.starts_with("wall"); }

// The facing of a walk direction, or -1 for one that is not a walk.
int walk_facing(int direction) {
  if (direction == Forward) return g.facing;
  if (direction == Backward) return g.facing + 180;
  if (direction == Left) return g.facing - 90;
  if (direction == Right) return g.facing + 90;
  return -1000;
}

// +1 when a step from `from` to `to` climbs the staircase, -1 when it
// descends, 0 when it runs across it.
int climb(const map_staircase& s, const vector& from, const vector& to) {
  double along = 0;
  if (s.axis == "x") along = to.x - from.x;
  else if (s.axis == "y") along = to.y - from.y;
  const int d = along > 0 ? 1 : along < 0 ? -1 : 0;
  return s.reverse ? -d : d;
}

}  // namespace

world_map& current_map() {
  static world_map map;
  return map;
}

void install_map_lookups() {
  if (g.get_reverb_at) return;
  g.get_reverb_at = [](double x, double y, double z) { return get_reverb_at(x, y, z); };
  g.get_echo_at = [](double x, double y, double z) { return get_echo_at(x, y, z); };
  g.get_eaxreverb_at = [](double x, double y, double z) { return get_eaxreverb_at(x, y, z); };
  g.get_ignore_ambience_at = [](double x, double y, double z) {
    return get_ignore_ambience_at(x, y, z);
  };
}

// Swapping a map in must not copy it.
static_assert(std::is_nothrow_move_constructible_v<world_map> &&
              std::is_nothrow_move_assignable_v<world_map>);

namespace {

// Reads `text` into p.map (which keeps the room its lists have) and makes
// the rest of `p` from it.
void prepare_into(prepared_map& p, std::string_view text) {
  world_map& m = p.map;
  m.load(text);
  p.platforms = m.texts("platform");
  p.stairs = m.texts("staircase");
  p.zones = m.texts("zone");
  p.reverbs = m.texts("reverb");
  p.echos = m.texts("echo");
  p.eaxreverbs = m.texts("eaxreverb");
  p.signs = m.texts("sign");
  p.ignore_ambiences = m.texts("ignore_amb");
  p.doors.clear();
  p.doors.reserve(m.doors().size());
  for (const map_door& d : m.doors())
    p.doors.push_back(make_door(d.box.minx, d.box.miny, d.box.minz, d.time, d.dx, d.dy, d.dz,
                                d.opensound, d.closesound, d.opensound, "0"));
  p.sources.set_sources(m.sources());
}

}  // namespace

std::unique_ptr<prepared_map> prepare_map(std::string_view text) {
  auto p = std::make_unique<prepared_map>();
  prepare_into(*p, text);
  return p;
}

void install_map(prepared_map& fresh) {
  install_map_lookups();
  replace_sources(fresh.sources);
  replace_doors(fresh.doors);
  std::swap(current_map(), fresh.map);
  std::swap(g.map, fresh.platforms);
  std::swap(g.mapstairs, fresh.stairs);
  std::swap(g.mapzones, fresh.zones);
  std::swap(g.reverbs, fresh.reverbs);
  std::swap(g.echos, fresh.echos);
  std::swap(g.eaxreverbs, fresh.eaxreverbs);
  std::swap(g.signs, fresh.signs);
  std::swap(g.mapignore_ambiences, fresh.ignore_ambiences);
  g.tile_cache.clear();
}

// Nothing reads the map while this call runs: the new map is read into
// the old one's own lists, whose room (and pages) it then reuses.
void load_map(const std::string& text) {
  prepared_map p;
  std::swap(p.map, current_map());
  prepare_into(p, text);
  install_map(p);
}

void clear_map() { load_map(""); }

std::string get_tile_at(double x, double y, double z) {
  return std::string(current_map().tile_at(x, y, z));
}

std::string get_staircase_at(double x, double y, double z) {
  const map_staircase* s = current_map().staircase_at(x, y, z);
  if (!s) return {};
  // A staircase always answers with some text, also when its type is empty.
  return s->type.empty() ? std::string("staircase") : s->type;
}

std::string get_zone_at(double x, double y, double z) {
  return std::string(current_map().zone_at(x, y, z));
}

std::shared_ptr<const reverb_zone> get_reverb_at(double x, double y, double z) {
  return current_map().reverb_at(x, y, z);
}

std::shared_ptr<const echo_zone> get_echo_at(double x, double y, double z) {
  return current_map().echo_at(x, y, z);
}

std::shared_ptr<const eaxreverb_zone> get_eaxreverb_at(double x, double y, double z) {
  return current_map().eaxreverb_at(x, y, z);
}

bool get_ignore_ambience_at(double x, double y, double z) {
  return current_map().ignore_ambience_at(x, y, z);
}

// ---- Edits -----------------------------------------------------------------------

void spawn_zone(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                const std::string& name) {
  mirror_edit(current_map().spawn_zone(minx, maxx, miny, maxy, minz, maxz, name), edit::added,
              g.mapzones, "zone");
}

void remove_zone(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                 const std::string& name) {
  mirror_edit(current_map().remove_zone(minx, maxx, miny, maxy, minz, maxz, name), edit::removed,
              g.mapzones, "zone");
}

void update_zone(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                 const std::string& name, double minx2, double maxx2, double miny2, double maxy2,
                 double minz2, double maxz2, const std::string& name2) {
  mirror_edit(current_map().update_zone(minx, maxx, miny, maxy, minz, maxz, name, minx2, maxx2,
                                         miny2, maxy2, minz2, maxz2, name2),
              edit::changed, g.mapzones, "zone");
}

void spawn_platform(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                    const std::string& type) {
  mirror_edit(current_map().spawn_platform(minx, maxx, miny, maxy, minz, maxz, type),
              edit::added, g.map, "platform");
}

void remove_platform(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                     const std::string& type) {
  mirror_edit(current_map().remove_platform(minx, maxx, miny, maxy, minz, maxz, type),
              edit::removed, g.map, "platform");
}

void update_platform(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                     const std::string& type, double minx2, double maxx2, double miny2,
                     double maxy2, double minz2, double maxz2, const std::string& type2) {
  mirror_edit(current_map().update_platform(minx, maxx, miny, maxy, minz, maxz, type, minx2,
                                             maxx2, miny2, maxy2, minz2, maxz2, type2),
              edit::changed, g.map, "platform");
}

// ---- Walking -----------------------------------------------------------------------

bool move_player(int direction) {
  const int facing = walk_facing(direction);
  if (facing == -1000) return false;
  const world_map& m = current_map();
  const vector from = g.me;
  vector to = move(from.x, from.y, from.z, facing, 0);
  const std::string_view ahead = m.tile_at(to.x, to.y, to.z);
  if (is_wall(ahead)) {
    play_world_3d(std::string(ahead) + ".ogg", to.x, to.y, to.z);
    return false;
  }
  // A step up the staircase onto a tile of it at the level stood on climbs
  // one level; a step down takes that level back off when the tile left
  // holds the staircase one level below. The descent is the climb's exact
  // inverse, so a tile reads the same height whichever way it is crossed.
  if (const map_staircase* s = m.staircase_at(to.x, to.y, to.z); s && climb(*s, from, to) > 0) {
    if (!is_wall(m.tile_at(to.x, to.y, to.z + 1))) to.z += 1;
  } else if (const map_staircase* left = m.staircase_at(from.x, from.y, from.z - 1);
             left && climb(*left, from, to) < 0) {
    to.z -= 1;
  }
  g.me = to;
  playstep();
  g.n.send_unreliable(0, request_text("move_to_a", to.x, to.y, to.z), 0);
  return true;
}

void playstep() {
  const world_map& m = current_map();
  std::string_view surface = m.tile_at(g.me.x, g.me.y, g.me.z);
  if (const map_staircase* s = m.staircase_at(g.me.x, g.me.y, g.me.z); s && !s->type.empty())
    surface = s->type;
  play_step_sound(std::string(surface), g.me.x, g.me.y, g.me.z);
}

// ---- Camera ------------------------------------------------------------------------

std::string gct() {
  const world_map& m = current_map();
  if (m.hidden_at(g.camera.x, g.camera.y, g.camera.z)) return "hidden area";
  return std::string(m.tile_at(g.camera.x, g.camera.y, g.camera.z));
}

void cameramove(int direction) {
  if (direction == Left) g.camera.x -= 1;
  else if (direction == Right) g.camera.x += 1;
  else if (direction == Backward) g.camera.y -= 1;
  else if (direction == Forward) g.camera.y += 1;
  else return;
  playcamera();
}

void playcamera() {
  const world_map& m = current_map();
  const vector& c = g.camera;
  if (m.hidden_at(c.x, c.y, c.z)) return;
  std::string_view surface = m.tile_at(c.x, c.y, c.z);
  if (is_wall(surface)) {
    play_world_3d(std::string(surface) + ".ogg", c.x, c.y, c.z);
    return;
  }
  if (const map_staircase* s = m.staircase_at(c.x, c.y, c.z); s && !s->type.empty())
    surface = s->type;
  play_step_sound(std::string(surface), c.x, c.y, c.z);
}

std::string step_sound(const std::string& surface) {
  for (int n = 1; n <= 5; ++n) {
    std::string name = surface + "step" + std::to_string(n) + ".ogg";
    if (!surface.empty() && world_sound_known(name)) return name;
  }
  return {};
}
