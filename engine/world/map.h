#pragma once

// The map of the current match: tiles (platforms and walls), staircases,
// zones, hidden areas, acoustic areas (reverb, echo, EAX reverb), ambience
// sources and the areas where ambience is not heard, signs, chests, doors
// and electric poles. Built from the map text the server sends and changed
// piece by piece by its map edits. Lookups by position are indexed by area
// and allocate nothing; where elements of one kind overlap, the one added
// last answers.
//
// This is the engine's part: no game state. The game binds one map to its
// shared state in game/world/map_access.h.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world/area_index.h"
#include "engine/world/slot_sweep.h"
#include "engine/world/slot_table.h"

// The acoustic areas, as the voice effects read them (EFX units).
struct reverb_zone {
  area_box box;
  float _density = 1.0f;
  float _diffusion = 1.0f;
  float _gain = 0.32f;
  float _gainhf = 0.89f;
  float _decay_time = 1.49f;
  float _hfratio = 0.83f;
  float _reflections_gain = 0.05f;
  float _reflections_delay = 0.007f;
  float _late_reverb_gain = 1.26f;
  float _late_reverb_delay = 0.011f;
  float _air_absorption_gainhf = 0.994f;
  float _room_rolloff_factor = 0.0f;
};

struct echo_zone {
  area_box box;
  float _delay = 0.1f;
  float _lrdelay = 0.1f;
  float _damping = 0.5f;
  float _feedback = 0.5f;
  float _spread = -1.0f;
};

struct eaxreverb_zone {
  area_box box;
  float _density = 1.0f;
  float _diffusion = 1.0f;
  float _gain = 0.32f;
  float _gainhf = 0.89f;
  float _gainlf = 1.0f;
  float _decay_time = 1.49f;
  float _decay_hfratio = 0.83f;
  float _decay_lfratio = 1.0f;
  float _reflections_gain = 0.05f;
  float _reflections_delay = 0.007f;
  // The builder asks one number per pan: how far the reflections (and the
  // late reverb) lean to the listener's right (-1..1); the effect step turns
  // it into the EFX pan vector.
  float _reflections_pan = 0.0f;
  float _late_reverb_gain = 1.26f;
  float _late_reverb_delay = 0.011f;
  float _late_reverb_pan = 0.0f;
  float _echo_time = 0.25f;
  float _echo_depth = 0.0f;
  float _modulation_depth = 0.0f;
  float _modulation_time = 0.25f;
  float _air_absorption_gainhf = 0.994f;
  float _hfreference = 5000.0f;
  float _lfreference = 250.0f;
  float _room_rolloff_factor = 0.0f;
};

// A platform or a wall: its tile type names the surface ("wood", "grass")
// or, for walls, starts with "wall".
struct map_tile {
  std::string type;
};

// Walking along `axis` ("x" or "y") toward larger values climbs one level
// per step, toward smaller values descends; `reverse` swaps the two.
struct map_staircase {
  std::string type;
  std::string axis;
  bool reverse = false;
};

struct map_zone {
  std::string name;
  bool trackable = false;
};

struct map_sign {
  double x = 0, y = 0, z = 0;
  std::string text;
};

struct map_point {
  double x = 0, y = 0, z = 0;
};

// A door as the map text gives it: the door itself fills `box`; using it
// takes the player to (dx, dy, dz) in `time` milliseconds.
struct map_door {
  area_box box;
  double dx = 0, dy = 0, dz = 0;
  double time = 0;
  std::string opensound;
  std::string closesound;
};

// An ambience source: a looping sound spread over its box ("src", heard
// from around it) or an ambience heard while inside it ("amb").
struct map_source {
  area_box box;
  std::string sound;
  double volume = 0;  // -100..0
  bool ambience = false;
};

class world_map {
 public:
  // Caps that keep any map text bounded: longer lines, lines beyond the
  // count and coordinates beyond the range are skipped.
  static constexpr std::size_t max_elements = 500'000;
  static constexpr std::size_t max_line_length = 64 * 1024;
  static constexpr double max_coordinate = 1'000'000;

  // Replaces the whole map with `text` (one element per line; the format is
  // written down at the parser). Returns how many lines were taken.
  std::size_t load(std::string_view text);
  // Adds the element of one map line; false when the line was skipped.
  bool add_line(std::string_view line);
  void clear();

  // ---- Lookups by position (fast, allocation-free) -------------------------
  // The tile type at the point, "" where there is none.
  std::string_view tile_at(double x, double y, double z) const;
  const map_staircase* staircase_at(double x, double y, double z) const;
  // The zone's name, "" where no zone holds the point.
  std::string_view zone_at(double x, double y, double z) const;
  const map_zone* zone_record_at(double x, double y, double z) const;
  std::shared_ptr<const reverb_zone> reverb_at(double x, double y, double z) const;
  std::shared_ptr<const echo_zone> echo_at(double x, double y, double z) const;
  std::shared_ptr<const eaxreverb_zone> eaxreverb_at(double x, double y, double z) const;
  bool ignore_ambience_at(double x, double y, double z) const;
  bool hidden_at(double x, double y, double z) const;

  // ---- Edits (six numbers minx, maxx, miny, maxy, minz, maxz, then text) --
  // An edit finds its element by bounds and text through a hash of both, so
  // it costs the same on a map of any size. After an edit that changed
  // something, `last_slot()` is the slot of the element it added, removed or
  // changed (see `element_text`).
  bool spawn_zone(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                  const std::string& name);
  // Removes the zone (the last added) with exactly these bounds and name;
  // false when none matches.
  bool remove_zone(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                   const std::string& name);
  // The zone of the first set takes the values of the second and keeps its
  // place; false (nothing changes) when the first set matches no zone.
  bool update_zone(double minx, double maxx, double miny, double maxy, double minz, double maxz,
                   const std::string& name, double minx2, double maxx2, double miny2,
                   double maxy2, double minz2, double maxz2, const std::string& name2);
  bool spawn_platform(double minx, double maxx, double miny, double maxy, double minz,
                      double maxz, const std::string& type);
  bool remove_platform(double minx, double maxx, double miny, double maxy, double minz,
                       double maxz, const std::string& type);
  bool update_platform(double minx, double maxx, double miny, double maxy, double minz,
                       double maxz, const std::string& type, double minx2, double maxx2,
                       double miny2, double maxy2, double minz2, double maxz2,
                       const std::string& type2);

  // ---- The elements, in the order they were added ------------------------
  const std::vector<map_sign>& signs() const { return signs_; }
  const std::vector<map_point>& chests() const { return chests_; }
  const std::vector<map_door>& doors() const { return doors_; }
  const std::vector<map_source>& sources() const { return sources_; }
  const std::vector<map_point>& electric_poles() const { return poles_; }

  // The live elements of one kind as texts: each element's map line without
  // its "kind:" prefix ("zone" gives "minx:maxx:miny:maxy:minz:maxz:name"
  // and ":trackable" on a trackable zone). Kinds: "platform" (platforms and
  // walls), "staircase", "zone", "reverb", "echo", "eaxreverb", "sign",
  // "ignore_amb".
  std::vector<std::string> texts(std::string_view kind) const;
  // One element's text, by its slot: a removed element leaves its slot
  // empty, so the live slots in order are the list `texts` gives. Once the
  // empty slots outnumber the live ones, a removal starts a sweep that
  // drops them (see `sweep`), and the edits of the kind after it move the
  // live elements down a share at a time. "" for an empty slot or another
  // kind.
  std::string element_text(std::string_view kind, std::size_t slot) const;
  // How many slots a kind has used since the map was loaded or its sweep
  // last ended, empty ones included (0 for other kinds).
  std::size_t slot_count(std::string_view kind) const;
  // How many slots the kind has room for before its lists grow: a list
  // that mirrors it takes the same room, so that it never grows in one
  // edit either.
  std::size_t slot_room(std::string_view kind) const;
  // The slot of the element the last edit added, removed or changed, as
  // numbered once that edit's share of the sweep was done.
  std::size_t last_slot() const { return last_slot_; }
  // How far the sweep of a kind's empty slots has come; not `active` when
  // none runs. An edit that changes a kind first takes its sweep one share
  // further (when one runs), then makes its change; a removal that finds
  // no sweep running may start one, which moves nothing yet. A list that
  // mirrors the kind slot for slot follows it with the same sweep.
  slot_sweep sweep(std::string_view kind) const;

  std::size_t element_count() const;

 private:
  // One kind of area: boxes with their payload, an index over them and a
  // flag per slot for removed ones (slots keep their number, so the order
  // of what is left never changes).
  template <class T>
  struct layer {
    std::vector<T> items;
    std::vector<area_box> boxes;
    std::vector<bool> alive;
    area_index index;
    // The slots by bounds and text, for the kinds that edits name.
    slot_table named;
    std::size_t live = 0;
    // `indexed` false leaves the slot out of the index and the names until
    // `index_all` files the whole list at once.
    void add(const area_box& box, T item, bool indexed);
    void index_all();
    void reserve(std::size_t n);
    const T* find(double x, double y, double z) const;
    // The last live slot with these bounds and this text; -1.
    std::int64_t last_named(const area_box& box, const std::string& text) const;
    void kill(std::size_t id);
    // The sweep that drops the empty slots: a builder who removes and adds
    // for hours would otherwise grow every list, and the texts that mirror
    // them, without end. What is left keeps its order, so overlapping
    // elements answer as before.
    slot_sweep sweep;
    // Takes a running sweep one share further; false when none runs.
    bool sweep_share();
    // After a removal, with no sweep running: starts one once the empty
    // slots outnumber the live ones (and are more than a few).
    void sweep_if_sparse();
    void move_slot(std::size_t from, std::size_t to);
    void rename(std::size_t id, const area_box& box, const std::string& text);
    void clear();
  };

  template <class F>
  auto with_layer(std::string_view kind, F&& f) const;

  template <class T>
  bool spawn_in(layer<T>& l, const double (&b)[6], T item);
  template <class T>
  std::int64_t find_in(const layer<T>& l, const double (&b)[6], const std::string& value) const;
  template <class T>
  bool remove_in(layer<T>& l, const double (&b)[6], const std::string& value);
  template <class T>
  bool update_in(layer<T>& l, const double (&b)[6], const std::string& value,
                 const double (&b2)[6], const std::string& value2);

  // Room in every area list for the lines of its kinds in `text`.
  void reserve_for(std::string_view text);

  layer<map_tile> tiles_;
  layer<map_staircase> stairs_;
  layer<map_zone> zones_;
  layer<std::shared_ptr<const reverb_zone>> reverbs_;
  layer<std::shared_ptr<const echo_zone>> echos_;
  layer<std::shared_ptr<const eaxreverb_zone>> eaxreverbs_;
  layer<area_box> ignore_amb_;
  layer<area_box> hidden_;
  std::vector<map_sign> signs_;
  std::vector<map_point> chests_;
  std::vector<map_door> doors_;
  std::vector<map_source> sources_;
  std::vector<map_point> poles_;
  std::size_t elements_ = 0;
  std::size_t last_slot_ = 0;
  bool loading_ = false;  // in `load`: the layers are indexed at its end
  // The fields of the line being read, kept for the next line's.
  std::vector<std::string_view> fields_;
};
