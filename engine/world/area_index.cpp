#include "engine/world/area_index.h"

#include <algorithm>
#include <cmath>

namespace {

// Cell edge of each level, in tiles: 8, 64, 512 ... 2097152. The coarsest
// cells are so large that any box within the limit spans at most two of
// them on each axis, so no box is filed in more than a few hundred cells.
constexpr double cell_size(int level) {
  double s = 8;
  for (int i = 0; i < level; ++i) s *= 8;
  return s;
}

// A box goes to the finest level where it spans at most this many cells on
// each axis.
constexpr long long max_span = 4;

constexpr std::int64_t bias = 1 << 20;  // cell numbers fit in 21 bits

long long cell_of(double v, int level) {
  return static_cast<long long>(std::floor(v / cell_size(level)));
}

std::uint64_t key(long long cx, long long cy, long long cz) {
  return (static_cast<std::uint64_t>(cx + bias) << 42) |
         (static_cast<std::uint64_t>(cy + bias) << 21) | static_cast<std::uint64_t>(cz + bias);
}

// How many cells a box takes at a level.
long long cell_count(const area_box& b, int level) {
  return (cell_of(b.maxx, level) - cell_of(b.minx, level) + 1) *
         (cell_of(b.maxy, level) - cell_of(b.miny, level) + 1) *
         (cell_of(b.maxz, level) - cell_of(b.minz, level) + 1);
}

}  // namespace

int area_index::level_for(const area_box& b) {
  for (int level = 0; level < levels - 1; ++level) {
    if (cell_of(b.maxx, level) - cell_of(b.minx, level) < max_span &&
        cell_of(b.maxy, level) - cell_of(b.miny, level) < max_span &&
        cell_of(b.maxz, level) - cell_of(b.minz, level) < max_span)
      return level;
  }
  return levels - 1;
}

template <class F>
void area_index::for_cells(int level, const area_box& b, F&& f) {
  for (long long cx = cell_of(b.minx, level); cx <= cell_of(b.maxx, level); ++cx)
    for (long long cy = cell_of(b.miny, level); cy <= cell_of(b.maxy, level); ++cy)
      for (long long cz = cell_of(b.minz, level); cz <= cell_of(b.maxz, level); ++cz)
        f(key(cx, cy, cz));
}

void area_index::add(std::uint32_t id, const area_box& box) {
  int level = level_for(box);
  // Past the budget every box goes to the coarsest level, where it takes
  // at most eight cells: memory stays bounded whatever the map holds.
  if (entries_ + static_cast<std::size_t>(cell_count(box, level)) > entry_budget_)
    level = levels - 1;
  for_cells(level, box, [&](std::uint64_t k) {
    auto& ids = cells_[level][k];
    // Kept in id order, so a lookup can stop at the first hit from the end.
    ids.insert(std::upper_bound(ids.begin(), ids.end(), id), id);
    ++entries_;
  });
  ++filed_[level];
  ++count_;
}

bool area_index::remove_at(int level, std::uint32_t id, const area_box& box) {
  bool found = false;
  for_cells(level, box, [&](std::uint64_t k) {
    auto it = cells_[level].find(k);
    if (it == cells_[level].end()) return;
    auto& ids = it->second;
    auto pos = std::lower_bound(ids.begin(), ids.end(), id);
    if (pos == ids.end() || *pos != id) return;
    ids.erase(pos);
    --entries_;
    found = true;
    if (ids.empty()) cells_[level].erase(it);
  });
  if (found) {
    --filed_[level];
    --count_;
  }
  return found;
}

void area_index::remove(std::uint32_t id, const area_box& box) {
  if (!remove_at(level_for(box), id, box)) remove_at(levels - 1, id, box);
}

void area_index::clear() {
  for (int level = 0; level < levels; ++level) {
    cells_[level].clear();
    filed_[level] = 0;
  }
  count_ = 0;
  entries_ = 0;
}

std::int64_t area_index::find(double x, double y, double z,
                              const std::vector<area_box>& boxes) const {
  // Also refuses NaN.
  if (!(std::fabs(x) <= limit && std::fabs(y) <= limit && std::fabs(z) <= limit)) return -1;
  std::int64_t best = -1;
  for (int level = 0; level < levels; ++level) {
    if (filed_[level] == 0) continue;
    auto it = cells_[level].find(key(cell_of(x, level), cell_of(y, level), cell_of(z, level)));
    if (it == cells_[level].end()) continue;
    const auto& ids = it->second;
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
      if (static_cast<std::int64_t>(*id) <= best) break;
      if (boxes[*id].contains(x, y, z)) {
        best = *id;
        break;
      }
    }
  }
  return best;
}
