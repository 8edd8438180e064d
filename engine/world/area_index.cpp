#include "engine/world/area_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

// A box being filed by `build`: its centre to sort by and its id. Kept
// small, since the sort moves the whole list several times per level, and
// aligned, so that an item moves in one step; the box itself is read once
// its leaf is filled.
struct alignas(16) area_index_item {
  float centre[3];
  std::uint32_t id;
};

namespace {

double centre(const area_box& b, int axis) {
  if (axis == 0) return (b.minx + b.maxx) / 2;
  if (axis == 1) return (b.miny + b.maxy) / 2;
  return (b.minz + b.maxz) / 2;
}

// The axis along which the centres lie furthest apart.
template <class Centre>
int widest_axis(std::size_t count, Centre&& centre_of) {
  // Six plain locals: the compiler keeps them in registers, where arrays
  // indexed by axis went to memory at every step.
  double lx = centre_of(0, 0), hx = lx, ly = centre_of(0, 1), hy = ly, lz = centre_of(0, 2), hz = lz;
  for (std::size_t i = 1; i < count; ++i) {
    const double x = centre_of(i, 0), y = centre_of(i, 1), z = centre_of(i, 2);
    lx = std::min(lx, x);
    hx = std::max(hx, x);
    ly = std::min(ly, y);
    hy = std::max(hy, y);
    lz = std::min(lz, z);
    hz = std::max(hz, z);
  }
  const double wx = hx - lx, wy = hy - ly, wz = hz - lz;
  if (wy > wx) return wz > wy ? 2 : 1;
  return wz > wx ? 2 : 0;
}

// Moves the items `first` accepts to the front, keeping none of the rest
// before them, and returns how many there are. `spare` has room for
// `count` items. No branch depends on the data: a map's centres come in no
// order a branch predictor could learn. Each item is written to both ends
// of `spare`, and the end it belongs to moves on: no step waits on the
// store of the one before, as a swap in place would.
template <class First>
std::size_t move_to_front(area_index_item* items, std::size_t count, area_index_item* spare,
                          First first) {
  std::size_t front = 0, back = count;
  for (std::size_t i = 0; i < count; ++i) {
    // The key read from the list itself, and the item moved whole.
    const bool is_first = first(items[i]);
    std::memcpy(spare + front, items + i, sizeof *items);
    std::memcpy(spare + back - 1, items + i, sizeof *items);
    front += is_first;
    back -= !is_first;
  }
  std::copy(spare, spare + count, items);
  return front;
}

// Puts the item that belongs at `k` there along `axis`, with none after it
// below it and none before it above it (as std::nth_element does, which
// it falls back on if a list defeats the pivots).
void select_at(area_index_item* items, std::size_t count, std::size_t k, int axis,
               area_index_item* spare) {
  auto key = [axis](const area_index_item& it) { return it.centre[axis]; };
  for (int rounds = 0; count > 8; ++rounds) {
    if (rounds > 64) {
      std::nth_element(items, items + k, items + count,
                       [&](const area_index_item& a, const area_index_item& b) { return key(a) < key(b); });
      return;
    }
    if (count > 128) {
      // Two pivots close either side of where k falls, read from a sample:
      // one pass puts the items below the lower one first, a second those
      // up to the upper one next, and k lies in a narrow band between them
      // (a fifth fewer moves over a whole build than one pivot takes).
      const std::size_t samples = count > 1024 ? 64 : 32, spread = count > 1024 ? 4 : 3;
      float sample[64];
      for (std::size_t i = 0; i < samples; ++i) sample[i] = key(items[i * count / samples]);
      std::sort(sample, sample + samples);
      const std::size_t at = k * samples / count;
      const float low = sample[at >= spread ? at - spread : 0];
      const float high = sample[std::min(at + spread, samples - 1)];
      const std::size_t below =
          move_to_front(items, count, spare, [&](const area_index_item& it) { return key(it) < low; });
      if (k < below) {
        count = below;
        continue;
      }
      const std::size_t band = move_to_front(items + below, count - below, spare,
                                             [&](const area_index_item& it) { return !(high < key(it)); });
      if (below + band < count || below > 0) {
        if (k < below + band) {
          items += below;
          k -= below;
          count = band;
        } else {
          items += below + band;
          k -= below + band;
          count -= below + band;
        }
        continue;
      }
      // All of them in the band: all equal, so k is in place whatever the
      // order, or many equal centres, which one pivot handles, as below.
      if (!(low < high)) return;
    }
    // The median of three spread over the list.
    float a = key(items[count / 4]), b = key(items[count / 2]), c = key(items[count * 3 / 4]);
    if (a > b) std::swap(a, b);
    if (b > c) std::swap(b, c);
    if (a > b) std::swap(a, b);
    const float pivot = b;
    std::size_t front =
        move_to_front(items, count, spare, [&](const area_index_item& it) { return key(it) < pivot; });
    if (front == 0) {
      // The pivot is the smallest: the items equal to it come first, so
      // that a list of many equal centres (whole-tile maps) shrinks too.
      front = move_to_front(items, count, spare,
                            [&](const area_index_item& it) { return !(pivot < key(it)); });
      if (k < front) return;
    }
    if (k < front) {
      count = front;
    } else {
      items += front;
      k -= front;
      count -= front;
    }
  }
  std::sort(items, items + count,
            [&](const area_index_item& a, const area_index_item& b) { return key(a) < key(b); });
}

// Splits items into `groups` runs of `size` (the last one the rest), each
// run the items nearest one another along the widest axis, recursively.
void split_groups(area_index_item* items, std::size_t count, std::size_t groups, std::size_t size,
                  area_index_item* spare, std::vector<std::pair<area_index_item*, std::size_t>>& out) {
  if (groups <= 1) {
    out.emplace_back(items, count);
    return;
  }
  const std::size_t left_groups = groups / 2;
  const std::size_t left = left_groups * size;
  const int axis = widest_axis(count, [&](std::size_t i, int a) { return items[i].centre[a]; });
  select_at(items, count, left, axis, spare);
  split_groups(items, left, left_groups, size, spare, out);
  split_groups(items + left, count - left, groups - left_groups, size, spare, out);
}

// Whether the items' centres lie within a few hundred float steps of one
// another on every axis: then a float rounds many different centres alike.
bool crowded(const area_index_item* items, std::size_t count) {
  for (int a = 0; a < 3; ++a) {
    float low = items[0].centre[a], high = low;
    for (std::size_t i = 1; i < count; ++i) {
      low = std::min(low, items[i].centre[a]);
      high = std::max(high, items[i].centre[a]);
    }
    if (high - low > 0x1p-16f * std::max(std::fabs(low), std::fabs(high))) return false;
  }
  return true;
}

// The next float towards +infinity and towards -infinity, for finite f.
float step_up(float f) {
  auto bits = std::bit_cast<std::uint32_t>(f);
  if (bits == 0x80000000u) bits = 0;  // -0 goes up as +0 does
  return std::bit_cast<float>(static_cast<std::int32_t>(bits) >= 0 ? bits + 1 : bits - 1);
}
float step_down(float f) { return -step_up(-f); }

// The float at or below v, and at or above it.
float float_below(double v) {
  const float f = static_cast<float>(v);
  return f > v ? step_down(f) : f;
}
float float_above(double v) {
  const float f = static_cast<float>(v);
  return f < v ? step_up(f) : f;
}

// More than the rounding of a few double sums and differences of numbers
// within twice the map's limit (each off by at most 2^-32): bounds taken
// from one node to another, each with its own origin, move outwards by
// this much, so that nothing they held falls outside.
constexpr double slack = 0x1p-26;

void centre_of(const area_box& b, double (&out)[3]) {
  for (int a = 0; a < 3; ++a) out[a] = centre(b, a);
}

}  // namespace

// Subtracting the origin is rounded the same way for a point as for a
// bound, and never turns a larger number into a smaller one: a point at or
// above a leaf's exact bound is at or above its rounded relative one. A
// point more than one float step inside all six is in the box itself,
// which then need not be read (on a big map, a fetch from far memory). A
// point nearer a bound than that is checked against the exact one. x, y
// and z are relative to the node's origin.
bool area_index::node::surely_holds(int i, double x, double y, double z) const {
  return x >= step_up(minx[i]) && x <= step_down(maxx[i]) && y >= step_up(miny[i]) &&
         y <= step_down(maxy[i]) && z >= step_up(minz[i]) && z <= step_down(maxz[i]);
}

area_box area_index::node::box(int i) const {
  return {ox + minx[i] - slack, ox + maxx[i] + slack, oy + miny[i] - slack,
          oy + maxy[i] + slack, oz + minz[i] - slack, oz + maxz[i] + slack};
}

void area_index::node::set_box(int i, const area_box& b) {
  const double s = leaf ? 0 : slack;
  minx[i] = float_below(b.minx - ox - s);
  maxx[i] = float_above(b.maxx - ox + s);
  miny[i] = float_below(b.miny - oy - s);
  maxy[i] = float_above(b.maxy - oy + s);
  minz[i] = float_below(b.minz - oz - s);
  maxz[i] = float_above(b.maxz - oz + s);
}

void area_index::node::widen(int i, const area_box& b) {
  const double s = leaf ? 0 : slack;
  minx[i] = std::min(minx[i], float_below(b.minx - ox - s));
  maxx[i] = std::max(maxx[i], float_above(b.maxx - ox + s));
  miny[i] = std::min(miny[i], float_below(b.miny - oy - s));
  maxy[i] = std::max(maxy[i], float_above(b.maxy - oy + s));
  minz[i] = std::min(minz[i], float_below(b.minz - oz - s));
  maxz[i] = std::max(maxz[i], float_above(b.maxz - oz + s));
}

std::uint32_t area_index::new_node(bool leaf, const double (&origin)[3]) {
  std::uint32_t n;
  if (!free_nodes_.empty()) {
    n = free_nodes_.back();
    free_nodes_.pop_back();
    nodes_[n] = node{};
  } else {
    n = static_cast<std::uint32_t>(nodes_.size());
    nodes_.emplace_back();
  }
  node& nd = nodes_[n];
  nd.leaf = leaf;
  nd.ox = origin[0];
  nd.oy = origin[1];
  nd.oz = origin[2];
  return n;
}

// The entries' bounds merged in the node's own floats, then taken to map
// units once: adding the origin keeps their order, so this is the box
// merged from each entry's `box`.
void area_index::summary(std::uint32_t n, area_box& bounds, std::uint32_t& top) const {
  const node& nd = nodes_[n];
  float x0 = nd.minx[0], x1 = nd.maxx[0], y0 = nd.miny[0], y1 = nd.maxy[0], z0 = nd.minz[0],
        z1 = nd.maxz[0];
  top = nd.top[0];
  for (int i = 1; i < nd.count; ++i) {
    x0 = std::min(x0, nd.minx[i]);
    x1 = std::max(x1, nd.maxx[i]);
    y0 = std::min(y0, nd.miny[i]);
    y1 = std::max(y1, nd.maxy[i]);
    z0 = std::min(z0, nd.minz[i]);
    z1 = std::max(z1, nd.maxz[i]);
    top = std::max(top, nd.top[i]);
  }
  bounds = {nd.ox + x0 - slack, nd.ox + x1 + slack, nd.oy + y0 - slack,
            nd.oy + y1 + slack, nd.oz + z0 - slack, nd.oz + z1 + slack};
}

// Records that entry `entry` of node n now lives there.
void area_index::adopt(std::uint32_t n, int entry) {
  const std::uint32_t ref = nodes_[n].ref[entry];
  if (nodes_[n].leaf) leaf_of_[ref] = n;
  else nodes_[ref].parent = n;
}

void area_index::clear() {
  nodes_.clear();
  free_nodes_.clear();
  leaf_of_.clear();
  root_ = none;
  count_ = 0;
}

void area_index::move_id(std::uint32_t from, std::uint32_t to) {
  if (from >= leaf_of_.size() || leaf_of_[from] == none) return;
  const std::uint32_t n = leaf_of_[from];
  leaf_of_[from] = none;
  leaf_of_[to] = n;
  node& leaf = nodes_[n];
  for (int i = 0; i < leaf.count; ++i)
    if (leaf.ref[i] == from) leaf.ref[i] = leaf.top[i] = to;
  // No filed id lies between the two, so the highest id below an entry
  // changes only where it was this one; above the first branch where it
  // was not, nothing does.
  for (std::uint32_t child = n; nodes_[child].parent != none;) {
    node& p = nodes_[nodes_[child].parent];
    int j = 0;
    while (p.ref[j] != child) ++j;
    if (p.top[j] != from) break;
    p.top[j] = to;
    child = nodes_[child].parent;
  }
}

void area_index::reserve(std::size_t ids) {
  reserve_on_huge_pages(leaf_of_, ids);
  // Boxes added one by one leave leaves half full at worst, and there is
  // one node above for every few below.
  constexpr std::size_t per_leaf = fanout / 2 - 1;
  const std::size_t to_come = ids > count_ ? ids - count_ : 0;
  nodes_.reserve(nodes_.size() + to_come / per_leaf + to_come / (per_leaf * per_leaf) + 8);
}

void area_index::build(const std::vector<area_box>& boxes) {
  clear();
  if (boxes.empty()) return;
  // The items, and after them the room the splits of the list into runs
  // move them through, a run at a time: one allocation.
  const std::unique_ptr<area_index_item[]> items(new area_index_item[2 * boxes.size()]);
  for (std::size_t i = 0; i < boxes.size(); ++i)
    items[i] = {{static_cast<float>(centre(boxes[i], 0)), static_cast<float>(centre(boxes[i], 1)),
                 static_cast<float>(centre(boxes[i], 2))},
                static_cast<std::uint32_t>(i)};
  leaf_of_.reserve(boxes.capacity());
  leaf_of_.assign(boxes.size(), none);
  count_ = boxes.size();
  int height = 0;
  for (std::size_t room_for = fanout; room_for < boxes.size(); room_for *= fanout) ++height;
  // Room ahead for the boxes the owner has room for, added one by one
  // (which leaves nodes half full): a list that grew in the middle of a
  // game would copy tens of megabytes in one edit.
  const std::size_t to_come = boxes.capacity() - boxes.size();
  nodes_.reserve(boxes.size() / (fanout - 1) + to_come / (fanout / 2 - 1) + 8);
  root_ = build_node(items.get(), boxes.size(), height, none, boxes, false, items.get() + boxes.size());
}

// A node of `height` (0 for a leaf) over `count` items, which it takes in
// runs as full as its children hold.
std::uint32_t area_index::build_node(area_index_item* items, std::size_t count, int height,
                                     std::uint32_t parent, const std::vector<area_box>& boxes,
                                     bool relative, area_index_item* spare) {
  double origin[3];
  centre_of(boxes[items[0].id], origin);
  const std::uint32_t n = new_node(height == 0, origin);
  nodes_[n].parent = parent;
  if (height == 0) {
    node& leaf = nodes_[n];
    // The leaf's boxes lie all over the owner's list: asked for together,
    // they arrive together.
    for (std::size_t i = 0; i < count; ++i) {
      __builtin_prefetch(&boxes[items[i].id]);
      __builtin_prefetch(&leaf_of_[items[i].id], 1);
    }
    for (std::size_t i = 0; i < count; ++i) {
      leaf.set_box(static_cast<int>(i), boxes[items[i].id]);
      leaf.top[i] = leaf.ref[i] = items[i].id;
      leaf_of_[items[i].id] = n;
    }
    leaf.count = static_cast<int>(count);
    return n;
  }
  std::size_t child_size = fanout;
  for (int h = 1; h < height; ++h) child_size *= fanout;
  // Centres that a float cannot tell apart where they lie (crowded near
  // the edge of the map) are taken again relative to this node, once.
  if (!relative && crowded(items, count)) {
    for (std::size_t i = 0; i < count; ++i)
      for (int a = 0; a < 3; ++a)
        items[i].centre[a] = static_cast<float>(centre(boxes[items[i].id], a) - origin[a]);
    relative = true;
  }
  std::vector<std::pair<area_index_item*, std::size_t>> groups;
  split_groups(items, count, (count + child_size - 1) / child_size, child_size, spare, groups);
  for (const auto& [first, size] : groups) {
    const std::uint32_t child = build_node(first, size, height - 1, n, boxes, relative, spare);
    area_box bounds;
    std::uint32_t top;
    summary(child, bounds, top);
    node& nd = nodes_[n];  // the vector may have grown
    nd.set_box(nd.count, bounds);
    nd.top[nd.count] = top;
    nd.ref[nd.count] = child;
    ++nd.count;
  }
  return n;
}

void area_index::add(std::uint32_t id, const area_box& box) {
  if (id >= leaf_of_.size()) leaf_of_.resize(std::size_t{id} + 1, none);
  if (leaf_of_[id] != none) return;
  if (root_ == none) {
    double origin[3];
    centre_of(box, origin);
    root_ = new_node(true, origin);
  }
  // Down the branch that grows least, widening it on the way. The room a
  // box takes counts each axis one tile wider: map boxes are whole tiles
  // with equal bounds on one axis (a floor), and a flat box still takes
  // room. Rooms are weighed in each node's own terms, straight from its
  // columns: on the biggest maps a box goes down five levels of sixteen
  // entries, and an edit that adds one should cost little more than on a
  // small map.
  std::uint32_t n = root_;
  while (!nodes_[n].leaf) {
    node& nd = nodes_[n];
    const double bx0 = box.minx - nd.ox, bx1 = box.maxx - nd.ox, by0 = box.miny - nd.oy,
                 by1 = box.maxy - nd.oy, bz0 = box.minz - nd.oz, bz1 = box.maxz - nd.oz;
    int best = 0;
    double best_growth = 0, best_room = 0;
    for (int i = 0; i < nd.count; ++i) {
      const double x0 = nd.minx[i], x1 = nd.maxx[i], y0 = nd.miny[i], y1 = nd.maxy[i],
                   z0 = nd.minz[i], z1 = nd.maxz[i];
      const double r = (x1 - x0 + 1) * (y1 - y0 + 1) * (z1 - z0 + 1);
      const double growth = (std::max(x1, bx1) - std::min(x0, bx0) + 1) *
                                (std::max(y1, by1) - std::min(y0, by0) + 1) *
                                (std::max(z1, bz1) - std::min(z0, bz0) + 1) -
                            r;
      if (i == 0 || growth < best_growth || (growth == best_growth && r < best_room)) {
        best = i;
        best_growth = growth;
        best_room = r;
      }
    }
    nd.widen(best, box);
    nd.top[best] = std::max(nd.top[best], id);
    n = nd.ref[best];
  }
  insert_entry(n, box, id, id);
  ++count_;
}

// Puts an entry into node n, splitting it in two when it is full.
void area_index::insert_entry(std::uint32_t n, const area_box& box, std::uint32_t top,
                              std::uint32_t ref) {
  if (nodes_[n].count < fanout) {
    node& nd = nodes_[n];
    nd.set_box(nd.count, box);
    nd.top[nd.count] = top;
    nd.ref[nd.count] = ref;
    adopt(n, nd.count++);
    return;
  }
  // Full: the entries and the new one, halved along the axis where their
  // centres lie furthest apart. Both halves keep the node's origin, so
  // that the entries move as they are, without rounding them again.
  constexpr int all = fanout + 1;
  node entries = nodes_[n];  // the first `fanout`; the new one in `extra`
  node extra = nodes_[n];
  extra.set_box(0, box);
  float bounds[all][6];
  std::uint32_t tops[all], refs[all];
  for (int i = 0; i < all; ++i) {
    const node& from = i < fanout ? entries : extra;
    const int at = i < fanout ? i : 0;
    const float b[6] = {from.minx[at], from.maxx[at], from.miny[at], from.maxy[at], from.minz[at], from.maxz[at]};
    std::copy(b, b + 6, bounds[i]);
    tops[i] = i < fanout ? from.top[at] : top;
    refs[i] = i < fanout ? from.ref[at] : ref;
  }
  auto mid = [&](std::size_t i, int a) { return (double{bounds[i][2 * a]} + bounds[i][2 * a + 1]) / 2; };
  const int axis = widest_axis(all, mid);
  int order[all];
  for (int i = 0; i < all; ++i) order[i] = i;
  std::sort(order, order + all, [&](int a, int b) { return mid(a, axis) < mid(b, axis); });

  const bool leaf = entries.leaf;
  const double origin[3] = {entries.ox, entries.oy, entries.oz};
  const std::uint32_t sibling = new_node(leaf, origin);
  const std::uint32_t parent = entries.parent;
  nodes_[n].count = 0;
  for (int k = 0; k < all; ++k) {
    const std::uint32_t into = k < all / 2 ? n : sibling;
    node& nd = nodes_[into];
    const float* b = bounds[order[k]];
    nd.minx[nd.count] = b[0];
    nd.maxx[nd.count] = b[1];
    nd.miny[nd.count] = b[2];
    nd.maxy[nd.count] = b[3];
    nd.minz[nd.count] = b[4];
    nd.maxz[nd.count] = b[5];
    nd.top[nd.count] = tops[order[k]];
    nd.ref[nd.count] = refs[order[k]];
    adopt(into, nd.count++);
  }

  area_box kept_bounds, new_bounds;
  std::uint32_t kept_top, new_top;
  summary(n, kept_bounds, kept_top);
  summary(sibling, new_bounds, new_top);
  if (parent == none) {
    const std::uint32_t root = new_node(false, origin);
    nodes_[root].count = 0;
    insert_entry(root, kept_bounds, kept_top, n);
    insert_entry(root, new_bounds, new_top, sibling);
    root_ = root;
    return;
  }
  node& p = nodes_[parent];
  for (int j = 0; j < p.count; ++j)
    if (p.ref[j] == n) {
      p.set_box(j, kept_bounds);
      p.top[j] = kept_top;
    }
  insert_entry(parent, new_bounds, new_top, sibling);
}

void area_index::move(std::uint32_t id, const area_box& box) {
  if (id < leaf_of_.size() && leaf_of_[id] != none) {
    const std::uint32_t n = leaf_of_[id];
    node& leaf = nodes_[n];
    bool inside = leaf.parent == none;
    if (!inside) {
      // As a lookup tests the leaf's entry in its parent: the box relative
      // to the parent's origin within the entry's bounds.
      const node& p = nodes_[leaf.parent];
      int j = 0;
      while (p.ref[j] != n) ++j;
      inside = box.minx - p.ox >= p.minx[j] && box.maxx - p.ox <= p.maxx[j] &&
               box.miny - p.oy >= p.miny[j] && box.maxy - p.oy <= p.maxy[j] &&
               box.minz - p.oz >= p.minz[j] && box.maxz - p.oz <= p.maxz[j];
    }
    if (inside) {
      int i = 0;
      while (leaf.ref[i] != id) ++i;
      leaf.set_box(i, box);
      refresh_up(n);  // the leaf may have shrunk where the box was
      return;
    }
  }
  remove(id);
  add(id, box);
}

void area_index::prefetch(std::uint32_t id) const {
  if (id >= leaf_of_.size() || leaf_of_[id] == none) return;
  const char* leaf = reinterpret_cast<const char*>(&nodes_[leaf_of_[id]]);
  for (std::size_t line = 0; line < sizeof(node); line += 64) __builtin_prefetch(leaf + line, 1);
}

void area_index::remove(std::uint32_t id) {
  if (id >= leaf_of_.size() || leaf_of_[id] == none) return;
  const std::uint32_t n = leaf_of_[id];
  node& nd = nodes_[n];
  for (int i = 0; i < nd.count; ++i)
    if (nd.ref[i] == id) {
      nd.move_entry(--nd.count, i);
      if (i < nd.count) adopt(n, i);
      break;
    }
  leaf_of_[id] = none;
  if (--count_ == 0) {
    clear();
    return;
  }
  refresh_up(n);
}

// After node n lost an entry: its parents' view of it shrinks, and an empty
// node leaves the tree.
void area_index::refresh_up(std::uint32_t n) {
  while (nodes_[n].parent != none) {
    const std::uint32_t parent = nodes_[n].parent;
    node& p = nodes_[parent];
    int j = 0;
    while (p.ref[j] != n) ++j;
    if (nodes_[n].count == 0) {
      p.move_entry(--p.count, j);
      if (j < p.count) adopt(parent, j);
      nodes_[n].parent = none;
      free_nodes_.push_back(n);
    } else {
      area_box bounds;
      std::uint32_t top;
      summary(n, bounds, top);
      const float before[6] = {p.minx[j], p.maxx[j], p.miny[j], p.maxy[j], p.minz[j], p.maxz[j]};
      p.set_box(j, bounds);
      const float after[6] = {p.minx[j], p.maxx[j], p.miny[j], p.maxy[j], p.minz[j], p.maxz[j]};
      // Nothing above changes when this entry did not.
      if (top == p.top[j] && std::equal(before, before + 6, after)) break;
      p.top[j] = top;
    }
    n = parent;
  }
  // A root with a single child hands the tree to it.
  while (!nodes_[root_].leaf && nodes_[root_].count == 1) {
    const std::uint32_t child = nodes_[root_].ref[0];
    free_nodes_.push_back(root_);
    nodes_[child].parent = none;
    root_ = child;
  }
}

void area_index::holding(double x, double y, double z, std::vector<std::uint32_t>& out) const {
  out.clear();
  // Also refuses NaN.
  if (!(std::fabs(x) <= limit && std::fabs(y) <= limit && std::fabs(z) <= limit)) return;
  if (root_ == none) return;
  thread_local std::vector<std::uint32_t> open;
  open.clear();
  open.push_back(root_);
  while (!open.empty()) {
    const node& nd = nodes_[open.back()];
    open.pop_back();
    const double rx = x - nd.ox, ry = y - nd.oy, rz = z - nd.oz;
    for (int i = 0; i < nd.count; ++i) {
      if (!(rx >= nd.minx[i] && rx <= nd.maxx[i] && ry >= nd.miny[i] && ry <= nd.maxy[i] &&
            rz >= nd.minz[i] && rz <= nd.maxz[i]))
        continue;
      (nd.leaf ? out : open).push_back(nd.ref[i]);
    }
  }
}

std::int64_t area_index::find(double x, double y, double z,
                              const std::vector<area_box>& boxes) const {
  // Also refuses NaN.
  if (!(std::fabs(x) <= limit && std::fabs(y) <= limit && std::fabs(z) <= limit)) return -1;
  if (root_ == none) return -1;
  // Branches by their highest id, highest first: once the best found beats
  // every branch left, none of them can answer.
  thread_local std::vector<std::pair<std::uint32_t, std::uint32_t>> open;
  open.clear();
  open.emplace_back(none, root_);
  std::int64_t best = -1;
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end());
    const auto [top, n] = open.back();
    open.pop_back();
    if (static_cast<std::int64_t>(top) <= best) break;
    const node& nd = nodes_[n];
    const double rx = x - nd.ox, ry = y - nd.oy, rz = z - nd.oz;
    for (int i = 0; i < nd.count; ++i) {
      if (!(rx >= nd.minx[i] && rx <= nd.maxx[i] && ry >= nd.miny[i] && ry <= nd.maxy[i] &&
            rz >= nd.minz[i] && rz <= nd.maxz[i]) ||
          static_cast<std::int64_t>(nd.top[i]) <= best)
        continue;
      if (nd.leaf) {
        if (nd.surely_holds(i, rx, ry, rz) || boxes[nd.ref[i]].contains(x, y, z)) best = nd.top[i];
      } else {
        // The child's lines are fetched together while the rest of this
        // node is tested: a lookup in a big map waits on memory, not work.
        const char* child = reinterpret_cast<const char*>(&nodes_[nd.ref[i]]);
        for (std::size_t line = 0; line < sizeof(node); line += 64) __builtin_prefetch(child + line);
        open.emplace_back(nd.top[i], nd.ref[i]);
        std::push_heap(open.begin(), open.end());
      }
    }
  }
  return best;
}
