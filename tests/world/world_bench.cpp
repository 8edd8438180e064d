#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/world/map.h"

namespace {

constexpr int side = 1000;

// A 1,000 x 1,000 map of 10,000 elements: one ground platform, rooms and
// floors, walls, stairs, zones of many sizes and acoustic areas.
std::string generated_map(int elements) {
  std::mt19937 rng(7);
  auto coord = [&](int span) { return static_cast<int>(rng() % (side - span)); };
  std::string text = "platform:0:999:0:999:0:0:grass\n";
  const char* surfaces[] = {"wood", "stone", "metal", "carpet", "sand"};
  for (int i = 1; i < elements; ++i) {
    const int kind = i % 20;
    const int span = kind < 12 ? 1 + static_cast<int>(rng() % 10) : 1 + static_cast<int>(rng() % 100);
    const int x = coord(span), y = coord(span), z = static_cast<int>(rng() % 4);
    const std::string box = std::to_string(x) + ":" + std::to_string(x + span) + ":" +
                            std::to_string(y) + ":" + std::to_string(y + span) + ":" +
                            std::to_string(z) + ":" + std::to_string(z + (kind < 12 ? 0 : 5));
    if (kind < 10) text += "platform:" + box + ":" + surfaces[i % 5] + "\n";
    else if (kind < 12) text += "wall:" + box + ":wallbrick\n";
    else if (kind < 13) text += "staircase:" + box + ":stone:y\n";
    else if (kind < 18) text += "zone:" + box + ":zone " + std::to_string(i) + "\n";
    else if (kind < 19) text += "reverb:" + box + ":1:1:0.32:0.89:1.49:0.83:0.05:0.007:1.26:0.011:0.994:0\n";
    else text += "ignore_amb:" + box + "\n";
  }
  return text;
}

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

BENCHMARK_MAIN();
