#pragma once

// A spatial index of axis-aligned boxes, answering "which box, of those
// added, with the highest id holds this point" without scanning the whole
// list. Boxes are filed in hashed 3-D grid cells; a box is filed at the
// finest of a few grid levels where it spans at most a few cells on each
// axis, so huge boxes do not flood the fine grid and small ones stay cheap
// to find. A lookup hashes one cell per level in use and tests the boxes
// filed there, highest id first; it allocates nothing.
//
// Coordinates are bounded by `limit`: boxes must lie within it (the map
// skips elements that do not), and a point outside it is held by no box.

#include <cstdint>
#include <unordered_map>
#include <vector>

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
  // Cell entries an index takes before every further box goes to the
  // coarsest level.
  static constexpr std::size_t default_entry_budget = 4'000'000;

  explicit area_index(std::size_t entry_budget = default_entry_budget)
      : entry_budget_(entry_budget) {}

  // Files a box under `id` (the owner's number for it; the highest id
  // holding a point answers). Bounds must be ordered and within `limit`.
  void add(std::uint32_t id, const area_box& box);
  // Takes the box filed under `id` with these bounds out again.
  void remove(std::uint32_t id, const area_box& box);
  void clear();
  bool empty() const { return count_ == 0; }

  // The highest id whose box holds the point; -1 when none does.
  // `boxes[id]` must be the box filed under id (the owner's own list).
  std::int64_t find(double x, double y, double z, const std::vector<area_box>& boxes) const;

 private:
  static constexpr int levels = 7;
  using cell_map = std::unordered_map<std::uint64_t, std::vector<std::uint32_t>>;
  cell_map cells_[levels];
  std::size_t filed_[levels] = {};
  std::size_t count_ = 0;
  std::size_t entries_ = 0;  // ids filed, over all cells
  std::size_t entry_budget_;

  bool remove_at(int level, std::uint32_t id, const area_box& box);

  template <class F>
  static void for_cells(int level, const area_box& box, F&& f);
  static int level_for(const area_box& box);
};
