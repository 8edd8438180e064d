#pragma once

// A spatial index of axis-aligned boxes, answering "which box, of those
// added, with the highest id holds this point" without scanning the whole
// list. The boxes sit in a tree of nested bounding boxes (an R-tree): each
// node keeps, per child, the box around everything below it and the
// highest id there, so a lookup walks only the branches around the point
// whose highest id can still beat the best found, highest first. Boxes
// packed tightly or stacked in one small place are split apart as finely as
// they lie, so a lookup stays cheap however many boxes the map holds, and
// memory grows with the number of boxes alone.
//
// A whole list is filed at once with `build` (sorted into a balanced tree);
// single boxes come and go with `add` and `remove`. A lookup allocates
// nothing once its thread has made one.
//
// Coordinates are bounded by `limit`: boxes must lie within it (the map
// skips elements that do not), and a point outside it is held by no box.

#include <cstdint>
#include <vector>

#include "engine/util/huge_pages.h"

struct area_box {
  double minx = 0, maxx = 0, miny = 0, maxy = 0, minz = 0, maxz = 0;
  bool contains(double x, double y, double z) const {
    return x >= minx && x <= maxx && y >= miny && y <= maxy && z >= minz && z <= maxz;
  }
  friend bool operator==(const area_box&, const area_box&) = default;
};

class area_index {
 public:
  static constexpr double limit = 1'000'000;

  // Replaces the contents with `boxes`, each filed under its position.
  void build(const std::vector<area_box>& boxes);
  // Files a box under `id` (the owner's number for it; the highest id
  // holding a point answers). Bounds must be ordered and within `limit`;
  // an id is filed at most once.
  void add(std::uint32_t id, const area_box& box);
  // Files the box of `id` at `box` instead (as `add` when none is filed).
  // A box moved within the bounds its leaf already spans (a nudge, the
  // usual move) stays in its leaf, which then need not be found again from
  // the root; one moved further is taken out and added again, so that no
  // leaf stretches after the boxes that leave it.
  void move(std::uint32_t id, const area_box& box);
  // Takes the box filed under `id` out again; nothing when none is.
  void remove(std::uint32_t id);
  // Room for boxes filed one by one under ids below `ids` (address space
  // until they come), so that no `add` copies the whole tree to grow it.
  void reserve(std::size_t ids);
  // Fetches ahead the leaf that holds `id`, which a move or removal reads
  // first (from far memory on the biggest maps).
  void prefetch(std::uint32_t id) const;
  // Fetches ahead where the index keeps the leaf of `id`, which `prefetch`
  // then reads: asked for as soon as the id is known, it comes while the
  // owner reads the rest of what it keeps about the id.
  void prefetch_leaf_of(std::uint32_t id) const {
    if (id < leaf_of_.size()) __builtin_prefetch(&leaf_of_[id]);
  }
  void clear();
  // Files the box of id `from` under the lower id `to` instead, where it
  // lies in the tree: for an owner that drops its empty ids by moving the
  // others down in order. No id between the two may be filed, so that
  // which of two ids is the higher never changes; the cost is that of
  // one box's branch.
  void move_id(std::uint32_t from, std::uint32_t to);
  static constexpr std::uint32_t none = 0xffffffffu;
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

  // Every id whose box may hold the point, into `out` (emptied first):
  // each one whose box does, and perhaps a few whose box lies just past it
  // (the index keeps bounds rounded outwards), for the owner to check
  // against its exact bounds. A point outside `limit` is held by none.
  void holding(double x, double y, double z, std::vector<std::uint32_t>& out) const;

  // The highest id whose box holds the point; -1 when none does. `boxes`
  // is the owner's list of the boxes by id, as they were filed: the index
  // keeps only their rounded bounds, and checks the exact ones there.
  std::int64_t find(double x, double y, double z, const std::vector<area_box>& boxes) const;

 private:
  static constexpr int fanout = 16;

  // A node's entries: in a leaf the boxes themselves (`ref` the id), above
  // it the children (`ref` the node's number) with what lies below them.
  // Bounds are kept as floats rounded outwards, so that a node fits in
  // half the cache lines: they only rule branches out, and a box that
  // passes is checked against its exact bounds before it answers. They are
  // kept relative to the node's own origin, near its entries, so that boxes
  // crowded closer than a float's step near the edge of the map still part
  // as they do near its middle.
  struct alignas(64) node {
    // The entries' boxes by column, so that a lookup testing one axis of
    // every entry reads a few adjacent cache lines.
    float minx[fanout], maxx[fanout], miny[fanout], maxy[fanout], minz[fanout], maxz[fanout];
    std::uint32_t top[fanout];  // the highest id below the entry
    std::uint32_t ref[fanout];
    double ox = 0, oy = 0, oz = 0;  // what the bounds are relative to
    std::uint32_t parent = none;
    int count = 0;
    bool leaf = true;
    // Entries are written before they are read: a new node is not zeroed.
    node() {}
    // Entry i's bounds in map units, widened by the rounding of the
    // conversion, so that they hold whatever the entry holds.
    area_box box(int i) const;
    // In a leaf `b` is the exact box, rounded outwards once; above, bounds
    // from `box` of a child, widened by the rounding again.
    void set_box(int i, const area_box& b);
    // Entry i grown to hold `b` too.
    void widen(int i, const area_box& b);
    bool surely_holds(int i, double x, double y, double z) const;
    void move_entry(int from, int to) {
      minx[to] = minx[from];
      maxx[to] = maxx[from];
      miny[to] = miny[from];
      maxy[to] = maxy[from];
      minz[to] = minz[from];
      maxz[to] = maxz[from];
      top[to] = top[from];
      ref[to] = ref[from];
    }
  };

  std::vector<node, huge_pages_allocator<node>> nodes_;
  std::vector<std::uint32_t> free_nodes_;
  std::vector<std::uint32_t> leaf_of_;  // id -> its leaf; none when not filed
  std::uint32_t root_ = none;
  std::size_t count_ = 0;

  // A node of `leaf` whose bounds are relative to `origin`.
  std::uint32_t new_node(bool leaf, const double (&origin)[3]);
  void summary(std::uint32_t n, area_box& bounds, std::uint32_t& top) const;
  void adopt(std::uint32_t n, int entry);
  void insert_entry(std::uint32_t n, const area_box& box, std::uint32_t top, std::uint32_t ref);
  void refresh_up(std::uint32_t n);
  std::uint32_t build_node(struct area_index_item* items, std::size_t count, int height,
                           std::uint32_t parent, const std::vector<area_box>& boxes, bool relative,
                           struct area_index_item* spare);
};
