#include "engine/world/map.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/util/huge_pages.h"

// ---- The map text ------------------------------------------------------------
// One element per line, "kind:value:value...", fields separated by ":" and
// laid out exactly as the builder's "addinmap" requests send them, so a line
// a builder sends is a line the map reads. A box is six numbers: min x, max
// x, min y, max y, min z, max z (given in either order, they are sorted).
//
//   platform:minx:maxx:miny:maxy:minz:maxz:type      a floor (or a wall when
//   wall:minx:maxx:miny:maxy:minz:maxz:type          the type starts "wall")
//   staircase:minx:maxx:miny:maxy:minz:maxz:type:axis[:1]   axis "x" or "y";
//                                                    ":1" makes it reverse
//   zone:minx:maxx:miny:maxy:minz:maxz:name[:trackable]
//   sign:x:y:z:text                                  the text may hold ":"
//   chest:x:y:z:
//   echo:box:delay:lrdelay:damping:feedback:spread
//   door:x:mx:y:my:z:mz:dx:dy:dz:time:opensound:closesound
//   reverb:box:density:diffusion:gain:gainhf:decay_time:hfratio:
//          reflections_gain:reflections_delay:late_reverb_gain:
//          late_reverb_delay:air_absorption_gainhf:room_rolloff_factor
//   eaxreverb:box:density:diffusion:gain:gainhf:gainlf:decay_time:
//          decay_hfratio:decay_lfratio:reflections_gain:reflections_delay:
//          reflections_pan:late_reverb_gain:late_reverb_delay:
//          late_reverb_pan:echo_time:echo_depth:modulation_time:
//          modulation_depth:air_absorption_gainhf:hfreference:lfreference:
//          room_rolloff_factor
//   hidden_area:box
//   src:box:sound:volume                             a sound spread over
//   amb:box:sound:volume                             the box / heard inside
//   ignore_amb:box                                   no ambience heard here
//   electric_pole:x:y:z
//
// Blank lines, lines starting with "#", unknown kinds and lines whose
// fields do not read (too few, a number that is not one, a coordinate
// beyond +-1,000,000, a line over 64 KiB) are skipped. Fields after the
// last one a kind reads are ignored. Numbers are decimal ("12", "-3.5",
// "1e2"); blanks around a field are allowed.

namespace {

using fields_t = std::vector<std::string_view>;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Small enough to be inlined where it is called on every field: few
// fields have blanks to take off.
std::string_view trim(std::string_view s) {
  if (s.empty() || (!blank(s.front()) && !blank(s.back()))) return s;
  return trim_blanks(s);
}

void split_fields(std::string_view line, fields_t& out) {
  // A plain walk: the fields of a map line are a few characters each, too
  // short for a call to search each one to pay.
  out.clear();
  const char* start = line.data();
  const char* const end = start + line.size();
  for (const char* p = start; p != end; ++p)
    if (*p == ':') {
      out.emplace_back(start, static_cast<std::size_t>(p - start));
      start = p + 1;
    }
  out.emplace_back(start, static_cast<std::size_t>(end - start));
}

bool read_number(std::string_view field, double& out) {
  field = trim(field);
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return false;
  // Whole numbers of up to 15 digits, most numbers of a map, are read here
  // directly: a double holds them exactly, the value from_chars gives.
  const char* digit = field.data() + (field.front() == '-' ? 1 : 0);
  const char* const end_of_field = field.data() + field.size();
  if (end_of_field - digit >= 1 && end_of_field - digit <= 15) {
    std::uint64_t whole = 0;
    const char* p = digit;
    for (; p != end_of_field && static_cast<unsigned char>(*p - '0') < 10; ++p)
      whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
    if (p == end_of_field) {
      out = whole == 0 ? 0.0 : digit != field.data() ? -static_cast<double>(whole) : static_cast<double>(whole);
      return true;
    }
  }
  double v = 0;
  auto [end, ec] = std::from_chars(field.data(), end_of_field, v);
  if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(v)) return false;
  out = v == 0 ? 0 : v;  // no -0
  return true;
}

bool read_coordinate(std::string_view field, double& out) {
  return read_number(field, out) && std::fabs(out) <= world_map::max_coordinate;
}

// Six numbers from fields[first]: min x, max x, min y, max y, min z, max z.
bool read_box(const fields_t& f, std::size_t first, area_box& box) {
  if (f.size() < first + 6) return false;
  double v[6];
  for (int i = 0; i < 6; ++i)
    if (!read_coordinate(f[first + i], v[i])) return false;
  box = {std::min(v[0], v[1]), std::max(v[0], v[1]), std::min(v[2], v[3]),
         std::max(v[2], v[3]), std::min(v[4], v[5]), std::max(v[4], v[5])};
  return true;
}

bool make_box(double minx, double maxx, double miny, double maxy, double minz, double maxz,
              area_box& box) {
  const double v[6] = {minx, maxx, miny, maxy, minz, maxz};
  for (double c : v)
    if (!(std::fabs(c) <= world_map::max_coordinate)) return false;
  box = {std::min(minx, maxx), std::max(minx, maxx), std::min(miny, maxy),
         std::max(miny, maxy), std::min(minz, maxz), std::max(minz, maxz)};
  return true;
}

// `count` numbers from fields[first] into floats.
bool read_floats(const fields_t& f, std::size_t first, float* const* out, std::size_t count) {
  if (f.size() < first + count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    double v = 0;
    if (!read_number(f[first + i], v)) return false;
    *out[i] = static_cast<float>(v);
  }
  return true;
}

std::string join_from(const fields_t& f, std::size_t first, std::size_t end) {
  std::string out;
  for (std::size_t i = first; i < end; ++i) {
    if (i > first) out += ':';
    out.append(f[i]);
  }
  return out;
}

// Room put_number needs: the longest shortest form of a double
// ("-2.2250738585072014e-308") and then some.
constexpr std::size_t number_room = 32;

// Writes v at p as the map's texts write numbers and returns the end.
char* put_number(char* p, double v) {
  // Small whole numbers, the most common of all, digit by digit: below
  // 100,000 no exponent form is shorter.
  if (v >= 0 && v < 100'000) {
    auto small = static_cast<std::uint32_t>(v);
    if (small == v) {
      char digits[5];
      int n = 0;
      do {
        digits[n++] = static_cast<char>('0' + small % 10);
        small /= 10;
      } while (small != 0);
      while (n != 0) *p++ = digits[--n];
      return p;
    }
  }
  // Whole numbers, most numbers of a map, are written as integers, which
  // is several times faster, wherever the shortest form of the double is
  // that integer too: unless its exponent form is shorter ("1e+06").
  const auto whole = v > -1e15 && v < 1e15 ? static_cast<std::int64_t>(v) : 0;
  if (static_cast<double>(whole) == v) {
    char* const end = std::to_chars(p, p + number_room, whole).ptr;
    const int digits = static_cast<int>(end - p) - (whole < 0 ? 1 : 0);
    int zeros = 0;
    while (zeros < digits - 1 && end[-1 - zeros] == '0') ++zeros;
    const int significant = digits - zeros;
    if (digits <= significant + (significant > 1 ? 1 : 0) + 4) return end;
  }
  return std::to_chars(p, p + number_room, v == 0 ? 0.0 : v).ptr;
}

void append_number(std::string& out, double v) {
  char buf[number_room];
  out.append(buf, put_number(buf, v));
}

// The six bounds, written at once: a text grows once per box, not per
// number and colon.
void append_box(std::string& out, const area_box& b) {
  const double v[6] = {b.minx, b.maxx, b.miny, b.maxy, b.minz, b.maxz};
  char buf[6 * (number_room + 1)];
  char* p = buf;
  for (int i = 0; i < 6; ++i) {
    if (i) *p++ = ':';
    p = put_number(p, v[i]);
  }
  out.append(buf, p);
}

void append_floats(std::string& out, std::initializer_list<float> values) {
  // Written in one piece where they fit, as the box is.
  char buf[24 * (number_room + 1)];
  char* p = buf;
  for (float v : values) {
    if (p + number_room + 1 > buf + sizeof buf) {
      out.append(buf, p);
      p = buf;
    }
    *p++ = ':';
    p = std::to_chars(p, p + number_room, v == 0 ? 0.0f : v).ptr;
  }
  out.append(buf, p);
}

}  // namespace

// ---- Layers ----------------------------------------------------------------

namespace {

// The text an edit names an element by: a tile's type, a zone's name.
std::string& label(map_tile& t) { return t.type; }
const std::string& label(const map_tile& t) { return t.type; }
std::string& label(map_zone& z) { return z.name; }
const std::string& label(const map_zone& z) { return z.name; }

template <class T>
constexpr bool named_kind = std::is_same_v<T, map_tile> || std::is_same_v<T, map_zone>;

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// The hash of an element's bounds and text, as an edit names it. Each
// bound is mixed apart from the others, so that the mixes run side by side
// instead of each waiting on the one before (a load hashes every element);
// a constant of its own per bound keeps a box apart from the same numbers
// in another order.
std::uint64_t name_hash(const area_box& b, std::string_view text) {
  const double bounds[6] = {b.minx, b.maxx, b.miny, b.maxy, b.minz, b.maxz};
  std::uint64_t h = std::hash<std::string_view>{}(text);
  for (int i = 0; i < 6; ++i) {
    const double v = bounds[i] == 0 ? 0.0 : bounds[i];  // -0 and 0 name the same bound
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    h ^= mix(bits + 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(i + 1));
  }
  return mix(h);
}

// Below this many, empty slots cost less than a sweep that drops them.
constexpr std::size_t few_empty = 1024;
// The slots a sweep looks at per edit: on the biggest maps a share takes a
// fraction of a millisecond, and a sweep over the most slots a kind can
// come to (twice the element cap) ends within a thousand edits.
constexpr std::size_t slots_per_share = 1024;

// Which slots share slot id's bounds and text, as the name table asks.
template <class Layer>
auto same_name(const Layer& l, std::uint32_t id) {
  return [&l, id](std::uint32_t other) {
    return l.boxes[other] == l.boxes[id] && label(l.items[other]) == label(l.items[id]);
  };
}

}  // namespace

template <class T>
void world_map::layer<T>::add(const area_box& box, T item, bool indexed) {
  // A list that outgrows its room (a kind the map grows by edits, past
  // what its load reserved) takes at once the room for the most slots a
  // kind can come to: growing by doubling, the lists and the tree would
  // be copied whole in single edits, on the biggest maps for several
  // frames. It is address space only until slots are written.
  if (indexed && items.size() == items.capacity()) reserve(max_elements);
  const auto id = static_cast<std::uint32_t>(items.size());
  items.push_back(std::move(item));
  boxes.push_back(box);
  alive.push_back(true);
  ++live;
  if (!indexed) return;
  if constexpr (named_kind<T>) {
    // The name's place in the table is fetched while the index files the box.
    const std::uint64_t hash = name_hash(box, label(items.back()));
    named.prefetch(hash);
    index.add(id, box);
    named.insert(hash, id, same_name(*this, id));
  } else {
    index.add(id, box);
  }
}

// Files every slot at once; for a list just loaded, whose slots all live.
template <class T>
void world_map::layer<T>::index_all() {
  index.build(boxes);
  named.clear();
  if constexpr (named_kind<T>) {
    std::vector<std::uint64_t> hashes(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) hashes[i] = name_hash(boxes[i], label(items[i]));
    named.insert_each(hashes, [&](std::uint32_t a, std::uint32_t b) {
      return boxes[a] == boxes[b] && label(items[a]) == label(items[b]);
    });
  }
}

// With room for all the slots the loaded elements can come to: a removal
// starts dropping the empty slots once they outnumber the live ones (and
// are more than 1,024), so twice the loaded count and those few more, and
// what edits add while the sweep runs (one slot per share at most), hold
// a game's edits as long as the kind does not outgrow its load. A list
// that grew in the middle of a game would copy tens of megabytes in one
// edit, on the biggest maps several frames' time. What is reserved and not used is
// address space only: the pages come when a slot is written.
template <class T>
void world_map::layer<T>::reserve(std::size_t n) {
  if (n == 0) return;
  n = 2 * n + few_empty + 1;
  n += n / (slots_per_share - 1) + 1;
  reserve_on_huge_pages(items, n);
  reserve_on_huge_pages(boxes, n);
  alive.reserve(n);
  index.reserve(n);
  if constexpr (named_kind<T>) named.reserve_slots(n);
}

template <class T>
const T* world_map::layer<T>::find(double x, double y, double z) const {
  if (live == 0) return nullptr;
  const std::int64_t id = index.find(x, y, z, boxes);
  return id < 0 ? nullptr : &items[static_cast<std::size_t>(id)];
}

template <class T>
std::int64_t world_map::layer<T>::last_named(const area_box& box, const std::string& text) const {
  if constexpr (named_kind<T>) {
    return named.newest(name_hash(box, text), [&](std::uint32_t id) {
      // What an edit reads next about the element, asked for together
      // with what tells whether this is it: on the biggest maps each is
      // far memory.
      index.prefetch_leaf_of(id);
      named.prefetch_slot(id);
      return alive[id] && boxes[id] == box && label(items[id]) == text;
    });
  } else {
    return -1;
  }
}

template <class T>
void world_map::layer<T>::kill(std::size_t id) {
  const auto slot = static_cast<std::uint32_t>(id);
  // The index last: its leaf, asked for ahead by a removal, comes from far
  // memory on the biggest maps while the rest is done.
  if constexpr (named_kind<T>) named.erase(name_hash(boxes[id], label(items[id])), slot);
  alive[id] = false;
  std::exchange(items[id], T{});  // its texts' buffers freed, too
  index.remove(slot);
  --live;
}

template <class T>
void world_map::layer<T>::sweep_if_sparse() {
  const std::size_t empty = items.size() - live;
  if (empty >= few_empty && empty > live) sweep = {0, 0, true};
}

template <class T>
bool world_map::layer<T>::sweep_share() {
  if (!sweep.active) return false;
  const bool ended = sweep.advance(
      sweep.read + slots_per_share, items.size(), [&](std::size_t slot) { return alive[slot]; },
      [&](std::size_t from, std::size_t to) { move_slot(from, to); });
  if (ended) {
    items.resize(sweep.write);
    boxes.resize(sweep.write);
    alive.resize(sweep.write);
    sweep = {};
  }
  return true;
}

// A live element moved down into an empty slot, with only empty slots
// between: the index and the names file it under its new number where
// they hold it.
template <class T>
void world_map::layer<T>::move_slot(std::size_t from, std::size_t to) {
  // Exchanged, not moved: a text moved into hands its old buffer to the
  // one moved from, which would hold it to the sweep's end.
  items[to] = std::exchange(items[from], T{});
  boxes[to] = boxes[from];
  alive[to] = true;
  alive[from] = false;
  index.move_id(static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to));
  if constexpr (named_kind<T>)
    named.move_slot(name_hash(boxes[to], label(items[to])), static_cast<std::uint32_t>(from),
                    static_cast<std::uint32_t>(to));
}

template <class T>
void world_map::layer<T>::rename(std::size_t id, const area_box& box, const std::string& text) {
  if constexpr (named_kind<T>) {
    const auto slot = static_cast<std::uint32_t>(id);
    // A new type or name on the same bounds (the usual edit) leaves the
    // place where the slot is filed as it is.
    const bool moved = !(boxes[id] == box);
    named.erase(name_hash(boxes[id], label(items[id])), slot);
    boxes[id] = box;
    label(items[id]) = text;
    if (moved) index.move(slot, box);
    named.insert(name_hash(box, text), slot, same_name(*this, slot));
  }
}

template <class T>
void world_map::layer<T>::clear() {
  items.clear();
  boxes.clear();
  alive.clear();
  index.clear();
  named.clear();
  live = 0;
  sweep = {};
}

// ---- Loading ---------------------------------------------------------------

std::size_t world_map::load(std::string_view text) {
  clear();
  std::size_t taken = 0;
  // The areas are filed once the whole list is read: a tree built from the
  // whole list at once is faster to build and to search than one grown box
  // by box.
  loading_ = true;
  reserve_for(text);
  while (!text.empty() && elements_ < max_elements) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (add_line(line)) ++taken;
  }
  loading_ = false;
  tiles_.index_all();
  stairs_.index_all();
  zones_.index_all();
  reverbs_.index_all();
  echos_.index_all();
  eaxreverbs_.index_all();
  ignore_amb_.index_all();
  hidden_.index_all();
  return taken;
}

// Counting the lines of each kind first (a small part of parsing them)
// spares the lists the copies and fresh pages of growing line by line.
void world_map::reserve_for(std::string_view text) {
  std::size_t tiles = 0, stairs = 0, zones = 0, reverbs = 0, echos = 0, eaxreverbs = 0,
              ignore_amb = 0, hidden = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    const std::string_view kind = trim(line.substr(0, line.find(':')));
    if (kind == "platform" || kind == "wall") ++tiles;
    else if (kind == "staircase") ++stairs;
    else if (kind == "zone") ++zones;
    else if (kind == "reverb") ++reverbs;
    else if (kind == "echo") ++echos;
    else if (kind == "eaxreverb") ++eaxreverbs;
    else if (kind == "ignore_amb") ++ignore_amb;
    else if (kind == "hidden_area") ++hidden;
  }
  tiles_.reserve(std::min(tiles, max_elements));
  stairs_.reserve(std::min(stairs, max_elements));
  zones_.reserve(std::min(zones, max_elements));
  reverbs_.reserve(std::min(reverbs, max_elements));
  echos_.reserve(std::min(echos, max_elements));
  eaxreverbs_.reserve(std::min(eaxreverbs, max_elements));
  ignore_amb_.reserve(std::min(ignore_amb, max_elements));
  hidden_.reserve(std::min(hidden, max_elements));
}

bool world_map::add_line(std::string_view line) {
  if (line.size() > max_line_length || elements_ >= max_elements) return false;
  line = trim(line);
  if (line.empty() || line.front() == '#') return false;
  fields_t& f = fields_;
  split_fields(line, f);
  const std::string_view kind = trim(f[0]);
  area_box box;

  if (kind == "platform" || kind == "wall") {
    if (!read_box(f, 1, box) || f.size() < 8) return false;
    tiles_.add(box, map_tile{std::string(trim(f[7]))}, !loading_);
  } else if (kind == "staircase") {
    if (!read_box(f, 1, box) || f.size() < 9) return false;
    const bool reverse = f.size() > 9 && trim(f[9]) == "1";
    stairs_.add(box, map_staircase{std::string(trim(f[7])), std::string(trim(f[8])), reverse}, !loading_);
  } else if (kind == "zone") {
    if (!read_box(f, 1, box) || f.size() < 8) return false;
    std::size_t end = f.size();
    const bool trackable = end > 8 && f[end - 1] == "trackable";
    if (trackable) --end;
    zones_.add(box, map_zone{join_from(f, 7, end), trackable}, !loading_);
  } else if (kind == "sign") {
    map_sign s;
    if (f.size() < 5 || !read_coordinate(f[1], s.x) || !read_coordinate(f[2], s.y) ||
        !read_coordinate(f[3], s.z))
      return false;
    s.text = join_from(f, 4, f.size());
    signs_.push_back(std::move(s));
  } else if (kind == "chest" || kind == "electric_pole") {
    map_point p;
    if (f.size() < 4 || !read_coordinate(f[1], p.x) || !read_coordinate(f[2], p.y) ||
        !read_coordinate(f[3], p.z))
      return false;
    (kind == "chest" ? chests_ : poles_).push_back(p);
  } else if (kind == "echo") {
    auto e = std::make_shared<echo_zone>();
    float* const out[] = {&e->_delay, &e->_lrdelay, &e->_damping, &e->_feedback, &e->_spread};
    if (!read_box(f, 1, box) || !read_floats(f, 7, out, 5)) return false;
    e->box = box;
    echos_.add(box, std::move(e), !loading_);
  } else if (kind == "reverb") {
    auto r = std::make_shared<reverb_zone>();
    float* const out[] = {&r->_density,
                          &r->_diffusion,
                          &r->_gain,
                          &r->_gainhf,
                          &r->_decay_time,
                          &r->_hfratio,
                          &r->_reflections_gain,
                          &r->_reflections_delay,
                          &r->_late_reverb_gain,
                          &r->_late_reverb_delay,
                          &r->_air_absorption_gainhf,
                          &r->_room_rolloff_factor};
    if (!read_box(f, 1, box) || !read_floats(f, 7, out, 12)) return false;
    r->box = box;
    reverbs_.add(box, std::move(r), !loading_);
  } else if (kind == "eaxreverb") {
    auto r = std::make_shared<eaxreverb_zone>();
    // The builder's order, which puts the modulation time before its depth.
    float* const out[] = {&r->_density,
                          &r->_diffusion,
                          &r->_gain,
                          &r->_gainhf,
                          &r->_gainlf,
                          &r->_decay_time,
                          &r->_decay_hfratio,
                          &r->_decay_lfratio,
                          &r->_reflections_gain,
                          &r->_reflections_delay,
                          &r->_reflections_pan,
                          &r->_late_reverb_gain,
                          &r->_late_reverb_delay,
                          &r->_late_reverb_pan,
                          &r->_echo_time,
                          &r->_echo_depth,
                          &r->_modulation_time,
                          &r->_modulation_depth,
                          &r->_air_absorption_gainhf,
                          &r->_hfreference,
                          &r->_lfreference,
                          &r->_room_rolloff_factor};
    if (!read_box(f, 1, box) || !read_floats(f, 7, out, 22)) return false;
    r->box = box;
    eaxreverbs_.add(box, std::move(r), !loading_);
  } else if (kind == "hidden_area" || kind == "ignore_amb") {
    if (!read_box(f, 1, box)) return false;
    (kind == "hidden_area" ? hidden_ : ignore_amb_).add(box, box, !loading_);
  } else if (kind == "door") {
    map_door d;
    if (!read_box(f, 1, d.box) || f.size() < 13 || !read_coordinate(f[7], d.dx) ||
        !read_coordinate(f[8], d.dy) || !read_coordinate(f[9], d.dz) ||
        !read_number(f[10], d.time))
      return false;
    d.opensound = std::string(trim(f[11]));
    d.closesound = std::string(trim(f[12]));
    doors_.push_back(std::move(d));
  } else if (kind == "src" || kind == "amb") {
    map_source s;
    if (!read_box(f, 1, s.box) || f.size() < 9 || !read_number(f[8], s.volume)) return false;
    s.sound = std::string(trim(f[7]));
    s.volume = std::clamp(s.volume, -100.0, 0.0);
    s.ambience = kind == "amb";
    sources_.push_back(std::move(s));
  } else {
    return false;
  }
  ++elements_;
  return true;
}

void world_map::clear() {
  tiles_.clear();
  stairs_.clear();
  zones_.clear();
  reverbs_.clear();
  echos_.clear();
  eaxreverbs_.clear();
  ignore_amb_.clear();
  hidden_.clear();
  signs_.clear();
  chests_.clear();
  doors_.clear();
  sources_.clear();
  poles_.clear();
  elements_ = 0;
}

// ---- Lookups -----------------------------------------------------------------

std::string_view world_map::tile_at(double x, double y, double z) const {
  const map_tile* t = tiles_.find(x, y, z);
  return t ? std::string_view(t->type) : std::string_view{};
}

const map_staircase* world_map::staircase_at(double x, double y, double z) const {
  return stairs_.find(x, y, z);
}

std::string_view world_map::zone_at(double x, double y, double z) const {
  const map_zone* zone = zones_.find(x, y, z);
  return zone ? std::string_view(zone->name) : std::string_view{};
}

const map_zone* world_map::zone_record_at(double x, double y, double z) const {
  return zones_.find(x, y, z);
}

std::shared_ptr<const reverb_zone> world_map::reverb_at(double x, double y, double z) const {
  const auto* r = reverbs_.find(x, y, z);
  return r ? *r : nullptr;
}

std::shared_ptr<const echo_zone> world_map::echo_at(double x, double y, double z) const {
  const auto* e = echos_.find(x, y, z);
  return e ? *e : nullptr;
}

std::shared_ptr<const eaxreverb_zone> world_map::eaxreverb_at(double x, double y,
                                                              double z) const {
  const auto* r = eaxreverbs_.find(x, y, z);
  return r ? *r : nullptr;
}

bool world_map::ignore_ambience_at(double x, double y, double z) const {
  return ignore_amb_.find(x, y, z) != nullptr;
}

bool world_map::hidden_at(double x, double y, double z) const {
  return hidden_.find(x, y, z) != nullptr;
}

// ---- Edits -------------------------------------------------------------------

// Zones and platforms are edited alike: by their six bounds and their text
// (the zone's name, the tile's type).

template <class T>
bool world_map::spawn_in(layer<T>& l, const double (&b)[6], T item) {
  area_box box;
  if (elements_ >= max_elements || !make_box(b[0], b[1], b[2], b[3], b[4], b[5], box)) return false;
  l.sweep_share();
  last_slot_ = l.items.size();
  l.add(box, std::move(item), true);
  ++elements_;
  return true;
}

template <class T>
std::int64_t world_map::find_in(const layer<T>& l, const double (&b)[6],
                                 const std::string& value) const {
  area_box box;
  if (!make_box(b[0], b[1], b[2], b[3], b[4], b[5], box)) return -1;
  return l.last_named(box, value);
}

// An edit that finds its element takes the sweep one share further first;
// the share may move the element, which is then found again.
template <class T>
bool world_map::remove_in(layer<T>& l, const double (&b)[6], const std::string& value) {
  std::int64_t id = find_in(l, b, value);
  if (id < 0) return false;
  const bool swept = l.sweep_share();
  if (swept) id = find_in(l, b, value);
  // The index's leaf, asked for before the rest of the removal is done,
  // which it then reads last (far memory on the biggest maps).
  l.index.prefetch(static_cast<std::uint32_t>(id));
  l.kill(static_cast<std::size_t>(id));
  last_slot_ = static_cast<std::size_t>(id);
  if (!swept) l.sweep_if_sparse();
  --elements_;
  return true;
}

template <class T>
bool world_map::update_in(layer<T>& l, const double (&b)[6], const std::string& value,
                          const double (&b2)[6], const std::string& value2) {
  area_box box2;
  if (!make_box(b2[0], b2[1], b2[2], b2[3], b2[4], b2[5], box2)) return false;
  // The new name's place in the table is fetched while the old one is
  // found, and what the change reads about the element once it is: on the
  // biggest maps each is far memory, and asked for together they arrive
  // together.
  l.named.prefetch(name_hash(box2, value2));
  std::int64_t id = find_in(l, b, value);
  if (id < 0) return false;
  if (l.sweep_share()) id = find_in(l, b, value);
  // A new name on the same bounds leaves the index as it is.
  if (!(l.boxes[static_cast<std::size_t>(id)] == box2)) l.index.prefetch(static_cast<std::uint32_t>(id));
  l.named.prefetch_slot(static_cast<std::uint32_t>(id));
  l.rename(static_cast<std::size_t>(id), box2, value2);
  last_slot_ = static_cast<std::size_t>(id);
  return true;
}

bool world_map::spawn_zone(double minx, double maxx, double miny, double maxy, double minz,
                           double maxz, const std::string& name) {
  return spawn_in(zones_, {minx, maxx, miny, maxy, minz, maxz}, map_zone{name, false});
}

bool world_map::remove_zone(double minx, double maxx, double miny, double maxy, double minz,
                            double maxz, const std::string& name) {
  return remove_in(zones_, {minx, maxx, miny, maxy, minz, maxz}, name);
}

bool world_map::update_zone(double minx, double maxx, double miny, double maxy, double minz,
                            double maxz, const std::string& name, double minx2, double maxx2,
                            double miny2, double maxy2, double minz2, double maxz2,
                            const std::string& name2) {
  return update_in(zones_, {minx, maxx, miny, maxy, minz, maxz}, name,
                   {minx2, maxx2, miny2, maxy2, minz2, maxz2}, name2);
}

bool world_map::spawn_platform(double minx, double maxx, double miny, double maxy, double minz,
                               double maxz, const std::string& type) {
  return spawn_in(tiles_, {minx, maxx, miny, maxy, minz, maxz}, map_tile{type});
}

bool world_map::remove_platform(double minx, double maxx, double miny, double maxy, double minz,
                                double maxz, const std::string& type) {
  return remove_in(tiles_, {minx, maxx, miny, maxy, minz, maxz}, type);
}

bool world_map::update_platform(double minx, double maxx, double miny, double maxy, double minz,
                                double maxz, const std::string& type, double minx2,
                                double maxx2, double miny2, double maxy2, double minz2,
                                double maxz2, const std::string& type2) {
  return update_in(tiles_, {minx, maxx, miny, maxy, minz, maxz}, type,
                   {minx2, maxx2, miny2, maxy2, minz2, maxz2}, type2);
}

// ---- Texts -------------------------------------------------------------------

// Calls f(layer, write) with the layer of `kind` and the writer of the
// text after an element's box; false for a kind without a layer.
template <class F>
auto world_map::with_layer(std::string_view kind, F&& f) const {
  if (kind == "platform") {
    f(tiles_, [](std::string& s, const map_tile& t) {
      s += ':';
      s += t.type;
    });
  } else if (kind == "staircase") {
    f(stairs_, [](std::string& s, const map_staircase& t) {
      s += ':';
      s += t.type;
      s += ':';
      s += t.axis;
      if (t.reverse) s += ":1";
    });
  } else if (kind == "zone") {
    f(zones_, [](std::string& s, const map_zone& z) {
      s += ':';
      s += z.name;
      if (z.trackable) s += ":trackable";
    });
  } else if (kind == "reverb") {
    f(reverbs_, [](std::string& s, const std::shared_ptr<const reverb_zone>& r) {
      append_floats(s, {r->_density, r->_diffusion, r->_gain, r->_gainhf, r->_decay_time,
                        r->_hfratio, r->_reflections_gain, r->_reflections_delay,
                        r->_late_reverb_gain, r->_late_reverb_delay, r->_air_absorption_gainhf,
                        r->_room_rolloff_factor});
    });
  } else if (kind == "echo") {
    f(echos_, [](std::string& s, const std::shared_ptr<const echo_zone>& e) {
      append_floats(s, {e->_delay, e->_lrdelay, e->_damping, e->_feedback, e->_spread});
    });
  } else if (kind == "eaxreverb") {
    f(eaxreverbs_, [](std::string& s, const std::shared_ptr<const eaxreverb_zone>& r) {
      append_floats(s, {r->_density, r->_diffusion, r->_gain, r->_gainhf, r->_gainlf,
                        r->_decay_time, r->_decay_hfratio, r->_decay_lfratio,
                        r->_reflections_gain, r->_reflections_delay, r->_reflections_pan,
                        r->_late_reverb_gain, r->_late_reverb_delay, r->_late_reverb_pan,
                        r->_echo_time, r->_echo_depth, r->_modulation_time,
                        r->_modulation_depth, r->_air_absorption_gainhf, r->_hfreference,
                        r->_lfreference, r->_room_rolloff_factor});
    });
  } else if (kind == "ignore_amb") {
    f(ignore_amb_, [](std::string&, const area_box&) {});
  } else {
    return false;
  }
  return true;
}

namespace {

// Writes one element's text into `line`, emptied first.
template <class Layer, class Write>
void write_element(const Layer& layer, std::size_t slot, const Write& write, std::string& line) {
  line.clear();
  append_box(line, layer.boxes[slot]);
  write(line, layer.items[slot]);
}

}  // namespace

std::vector<std::string> world_map::texts(std::string_view kind) const {
  std::vector<std::string> out;
  if (kind == "sign") {
    for (const auto& sign : signs_) {
      std::string s;
      append_number(s, sign.x);
      s += ':';
      append_number(s, sign.y);
      s += ':';
      append_number(s, sign.z);
      s += ':';
      s += sign.text;
      out.push_back(std::move(s));
    }
    return out;
  }
  with_layer(kind, [&](const auto& layer, const auto& write) {
    // Room for the slots the list itself has room for: the texts of g that
    // mirror it then take the edits that add to it without a copy of all.
    reserve_on_huge_pages(out, std::max(layer.live, layer.items.capacity()));
    // Each text is written into one line kept from element to element and
    // copied out at its exact size: one allocation per text, and no more
    // memory than it needs on the lists of g, which keep it all game.
    std::string line;
    for (std::size_t i = 0; i < layer.items.size(); ++i) {
      if (!layer.alive[i]) continue;
      write_element(layer, i, write, line);
      out.emplace_back(line);
    }
  });
  return out;
}

std::string world_map::element_text(std::string_view kind, std::size_t slot) const {
  std::string out;
  with_layer(kind, [&](const auto& layer, const auto& write) {
    if (slot < layer.items.size() && layer.alive[slot]) write_element(layer, slot, write, out);
  });
  return out;
}

std::size_t world_map::slot_count(std::string_view kind) const {
  std::size_t count = 0;
  with_layer(kind, [&](const auto& layer, const auto&) { count = layer.items.size(); });
  return count;
}

std::size_t world_map::slot_room(std::string_view kind) const {
  std::size_t room = 0;
  with_layer(kind, [&](const auto& layer, const auto&) { room = layer.items.capacity(); });
  return room;
}

slot_sweep world_map::sweep(std::string_view kind) const {
  slot_sweep out;
  with_layer(kind, [&](const auto& layer, const auto&) { out = layer.sweep; });
  return out;
}

std::size_t world_map::element_count() const { return elements_; }
