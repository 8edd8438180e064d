#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/world/map.h"
#include "tests/support/bench_rounds.h"
#include "tests/world/bench_maps.h"

namespace {

using testsupport::side;
using testsupport::generated_map;

struct query_points {
  std::vector<double> x, y, z;
  query_points() {
    std::mt19937 rng(11);
    for (int i = 0; i < 4096; ++i) {
      x.push_back(rng() % side + (rng() % 2) * 0.5);
      y.push_back(rng() % side);
      z.push_back(rng() % 4);
    }
  }
};

const world_map& bench_map() {
  static world_map m = [] {
    world_map map;
    map.load(generated_map(10'000));
    return map;
  }();
  return m;
}

}  // namespace

static void BM_GetTileAt(benchmark::State& state) {
  const world_map& m = bench_map();
  query_points q;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.tile_at(q.x[i], q.y[i], q.z[i]));
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_GetTileAt);

static void BM_GetZoneAt(benchmark::State& state) {
  const world_map& m = bench_map();
  query_points q;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.zone_at(q.x[i], q.y[i], q.z[i]));
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_GetZoneAt);

// Baseline: the same question answered by scanning the element list from
// the newest (what a map without an index does).
static void BM_Baseline_TileListScan(benchmark::State& state) {
  std::vector<area_box> boxes;
  std::vector<std::string> types;
  for (const std::string& line : bench_map().texts("platform")) {
    double v[6];
    const char* p = line.c_str();
    for (double& c : v) {
      c = std::strtod(p, const_cast<char**>(&p));
      ++p;
    }
    boxes.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
    types.push_back(p);
  }
  query_points q;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string* found = nullptr;
    for (std::size_t k = boxes.size(); k-- > 0;)
      if (boxes[k].contains(q.x[i], q.y[i], q.z[i])) {
        found = &types[k];
        break;
      }
    benchmark::DoNotOptimize(found);
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_Baseline_TileListScan);

// Baseline: one read of a dense tile array, the floor of any lookup.
static void BM_Baseline_DenseArrayRead(benchmark::State& state) {
  std::vector<unsigned char> grid(static_cast<std::size_t>(side) * side * 4, 1);
  query_points q;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto idx = (static_cast<std::size_t>(q.z[i]) * side + static_cast<std::size_t>(q.y[i])) * side +
                     static_cast<std::size_t>(q.x[i]);
    benchmark::DoNotOptimize(grid[idx]);
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_Baseline_DenseArrayRead);

namespace {
const std::string& five_megabytes() {
  static const std::string text = [] {
    std::string t;
    std::string chunk = generated_map(10'000);
    while (t.size() < 5 * 1024 * 1024) t += chunk;
    t.resize(5 * 1024 * 1024);
    return t;
  }();
  return text;
}
}  // namespace

static void BM_LoadMap5MB(benchmark::State& state) {
  const std::string& text = five_megabytes();
  world_map m;
  for (auto _ : state) benchmark::DoNotOptimize(m.load(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadMap5MB)->Unit(benchmark::kMillisecond);

// Baseline: only finding the line ends of the same text.
static void BM_Baseline_SplitLines5MB(benchmark::State& state) {
  const std::string& text = five_megabytes();
  for (auto _ : state) {
    std::size_t lines = 0;
    for (const char* p = text.data(); (p = static_cast<const char*>(
                                           std::memchr(p, '\n', text.data() + text.size() - p)));
         ++p)
      ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * five_megabytes().size()));
}
BENCHMARK(BM_Baseline_SplitLines5MB)->Unit(benchmark::kMillisecond);


// ---- Large maps ----------------------------------------------------------------
// Boxes of 26 x 26 x 21 tiles spread over a world 200,000 tiles wide, or
// tiny boxes all inside one 8-tile cell, at 50,000 and 500,000 of them
// (the element cap). Half the lookups fall inside a box, half anywhere in
// the world (mostly far from every box).

namespace {

// Where the cell of the stacked boxes lies: near the middle of the world,
// or near its edge (where a float's step is 0.0625).
double cell_at(int stacked) { return stacked == 2 ? 999'990 : 0; }

std::string big_map(int elements, int stacked) {
  std::mt19937 rng(3);
  std::string text;
  text.reserve(static_cast<std::size_t>(elements) * 48);
  char line[160];
  for (int i = 0; i < elements; ++i) {
    int n;
    if (stacked) {
      const double x = cell_at(stacked) + (rng() % 7000) / 1000.0, y = (rng() % 7000) / 1000.0,
                   z = (rng() % 7000) / 1000.0;
      n = std::snprintf(line, sizeof line, "platform:%.9g:%.9g:%g:%g:%g:%g:wood%d\n", x, x + 0.01, y,
                        y + 0.01, z, z + 0.01, i % 7);
    } else {
      const int x = static_cast<int>(rng() % 200'000) - 100'000,
                y = static_cast<int>(rng() % 200'000) - 100'000, z = static_cast<int>(rng() % 200);
      n = std::snprintf(line, sizeof line, "platform:%d:%d:%d:%d:%d:%d:wood%d\n", x, x + 25, y,
                        y + 25, z, z + 20, i % 7);
    }
    text.append(line, static_cast<std::size_t>(n));
  }
  return text;
}

const world_map& big(int elements, int stacked) {
  static std::map<std::pair<int, int>, std::unique_ptr<world_map>> maps;
  auto& m = maps[{elements, stacked}];
  if (!m) {
    m = std::make_unique<world_map>();
    m->load(big_map(elements, stacked));
  }
  return *m;
}

// The points a lookup benchmark asks about: half of them at the centre of
// a box of the map, half anywhere (in the world, or in the one cell).
struct lookup_points {
  static constexpr std::size_t count = 4096;
  std::vector<double> x, y, z;
  lookup_points(const world_map& m, int stacked) {
    std::mt19937 rng(17);
    const std::vector<std::string> tiles = m.texts("platform");
    for (std::size_t i = 0; i < count; ++i) {
      if (i % 2 == 0) {
        double v[6];
        const char* p = tiles[rng() % tiles.size()].c_str();
        for (double& c : v) {
          c = std::strtod(p, const_cast<char**>(&p));
          ++p;
        }
        x.push_back((v[0] + v[1]) / 2);
        y.push_back((v[2] + v[3]) / 2);
        z.push_back((v[4] + v[5]) / 2);
      } else if (stacked) {
        x.push_back(cell_at(stacked) + (rng() % 8000) / 1000.0);
        y.push_back((rng() % 8000) / 1000.0);
        z.push_back((rng() % 8000) / 1000.0);
      } else {
        x.push_back(static_cast<double>(rng() % 2'000'000) - 1'000'000);
        y.push_back(static_cast<double>(rng() % 2'000'000) - 1'000'000);
        z.push_back(static_cast<double>(rng() % 400));
      }
    }
  }
};

}  // namespace

// Arg: stacked (0 spread, 1 in one cell, 2 in one cell near the edge of
// the world). The lookups at 50,000 and at
// 500,000 elements in rounds side by side; a round asks about every point
// twice and times the second pass, so that each map meets the caches as it
// would after its own lookups.
static void BM_BigMapTileAt(benchmark::State& state) {
  const int stacked = static_cast<int>(state.range(0));
  const world_map* maps[2] = {&big(50'000, stacked), &big(500'000, stacked)};
  const lookup_points points[2] = {{*maps[0], stacked}, {*maps[1], stacked}};
  auto pass = [&](int which) {
    const world_map& m = *maps[which];
    const lookup_points& q = points[which];
    const auto t = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < lookup_points::count; ++i)
      benchmark::DoNotOptimize(m.tile_at(q.x[i], q.y[i], q.z[i]));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count() /
           lookup_points::count;
  };
  auto round = [&](int which) {
    pass(which);
    return pass(which);
  };
  testsupport::rounds_side_by_side(
      state, [&] { return round(0); }, [&] { return round(1); }, "ns", 1e9);
}
BENCHMARK(BM_BigMapTileAt)->ArgName("stacked")->DenseRange(0, 2)->Iterations(300);

// ---- Loading at any size ------------------------------------------------------

namespace {
const std::string& mixed_map(int elements) {
  static std::map<int, std::string> texts;
  auto& t = texts[elements];
  if (t.empty()) t = generated_map(elements);
  return t;
}

// The seconds one load of `text` into a fresh map takes; freeing the map
// is no part of loading it.
double timed_load(const std::string& text) {
  auto m = std::make_unique<world_map>();
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(m->load(text));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The bare parse of `text`: split the lines and the fields, read every
// number with std::from_chars into a plain vector of records. Returns the
// seconds it took; freeing the records is no part of it.
double timed_bare_parse(const std::string& text) {
  struct record {
    std::string_view kind;
    std::string_view last;  // the last field (a type or a name)
    std::uint32_t first_number, numbers;
  };
  std::vector<record> records;
  std::vector<double> numbers;
  const auto start = std::chrono::steady_clock::now();
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    record r{{}, {}, static_cast<std::uint32_t>(numbers.size()), 0};
    for (std::size_t start = 0, field = 0;; ++field) {
      const std::size_t colon = line.find(':', start);
      const std::string_view f = line.substr(start, colon - start);
      double v;
      if (field == 0) r.kind = f;
      else if (std::from_chars(f.data(), f.data() + f.size(), v).ec == std::errc()) {
        numbers.push_back(v);
        ++r.numbers;
      } else {
        r.last = f;
      }
      if (colon == std::string_view::npos) break;
      start = colon + 1;
    }
    records.push_back(r);
  }
  benchmark::DoNotOptimize(records.data());
  benchmark::DoNotOptimize(numbers.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

// Arg: elements (lines of every kind, as generated_map writes them). The
// map's load (parse and index) and the bare parse of the same text, in
// rounds side by side: the bare parse alone ran far apart in speed by
// what the heap held before (glibc's threshold for mapping large blocks
// moves with what was freed), so figures taken minutes apart did not
// compare.
static void BM_LoadMapBesideBareParse(benchmark::State& state) {
  const std::string& text = mixed_map(static_cast<int>(state.range(0)));
  testsupport::rounds_side_by_side(
      state, [&] { return timed_bare_parse(text); }, [&] { return timed_load(text); }, "ms", 1e3);
}
BENCHMARK(BM_LoadMapBesideBareParse)->Arg(50'000)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMapBesideBareParse)->Arg(500'000)->Iterations(9)->Unit(benchmark::kMillisecond);

// 500,000 copies of one platform line beside 500,000 elements of every
// kind, each loaded, in rounds side by side.
static void BM_LoadIdenticalBesideMixed(benchmark::State& state) {
  std::string identical;
  for (int i = 0; i < 500'000; ++i) identical += "platform:10:35:10:35:0:0:wood\n";
  const std::string& mixed = mixed_map(500'000);
  testsupport::rounds_side_by_side(
      state, [&] { return timed_load(mixed); }, [&] { return timed_load(identical); }, "ms", 1e3);
}
BENCHMARK(BM_LoadIdenticalBesideMixed)->Iterations(9)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
