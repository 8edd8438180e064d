// One server edit of the map (a platform updated, removed and added again,
// named in the middle of the list) with the map's texts on g kept in step,
// on a map of 1,000 platforms beside one of 500,000 (the element cap).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/util/huge_pages.h"
#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/bench_rounds.h"
#include "tests/world/bench_maps.h"

namespace {

std::string platforms(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int x = (i % 1000) * 30, y = (i / 1000) * 30;
    text += "platform:" + std::to_string(x) + ":" + std::to_string(x + 25) + ":" +
            std::to_string(y) + ":" + std::to_string(y + 25) + ":0:0:wood\n";
  }
  return text;
}

// One map with its texts on g, set aside while the other is edited.
struct edited_map {
  int count = 0;
  int k = 0;  // the platform the next edits name
  world_map map;
  slot_texts texts;
  void swap_in_or_out() {
    std::swap(current_map(), map);
    std::swap(g.map, texts);
  }
};

// Three edits of platform k, in the middle of the list: an update there
// and back, a removal and the same platform added again (at the end).
void edit_once(edited_map& m) {
  const int k = m.k;
  const double x = (k % 1000) * 30, y = (k / 1000) * 30;
  update_platform(x, x + 25, y, y + 25, 0, 0, "wood", x, x + 25, y, y + 25, 0, 0, "stone");
  remove_platform(x, x + 25, y, y + 25, 0, 0, "stone");
  spawn_platform(x, x + 25, y, y + 25, 0, 0, "wood");
  m.k = k + 1 < m.count ? k + 1 : m.count / 2;
}

// Each kind of edit alone, on platform k in the middle of the list. Two
// edits of one kind where the second undoes the first (a rename or a move
// there and back) are both timed; a removal and an addition each undo the
// other, so only the one of the kind is timed. Returns the seconds timed
// and adds the edits timed to `edits`.
enum edit_kind { rename_kind, remove_kind, spawn_kind, move_kind, remove_add_kind };
double edit_kind_once(edited_map& m, int kind, int& edits) {
  const int k = m.k;
  const double x = (k % 1000) * 30, y = (k / 1000) * 30;
  using clock = std::chrono::steady_clock;
  auto timed = [&](auto&& edit) {
    const auto t = clock::now();
    edit();
    return std::chrono::duration<double>(clock::now() - t).count();
  };
  auto remove = [&] { remove_platform(x, x + 25, y, y + 25, 0, 0, "wood"); };
  auto spawn = [&] { spawn_platform(x, x + 25, y, y + 25, 0, 0, "wood"); };
  double s = 0;
  switch (kind) {
    case rename_kind:
      s = timed([&] {
        update_platform(x, x + 25, y, y + 25, 0, 0, "wood", x, x + 25, y, y + 25, 0, 0, "stone");
        update_platform(x, x + 25, y, y + 25, 0, 0, "stone", x, x + 25, y, y + 25, 0, 0, "wood");
      });
      edits += 2;
      break;
    case move_kind:
      s = timed([&] {
        update_platform(x, x + 25, y, y + 25, 0, 0, "wood", x + 3, x + 28, y + 3, y + 28, 0, 0, "wood");
        update_platform(x + 3, x + 28, y + 3, y + 28, 0, 0, "wood", x, x + 25, y, y + 25, 0, 0, "wood");
      });
      edits += 2;
      break;
    case remove_kind:
      s = timed(remove);
      spawn();
      edits += 1;
      break;
    case spawn_kind:
      remove();
      s = timed(spawn);
      edits += 1;
      break;
    default:
      s = timed([&] {
        remove();
        spawn();
      });
      edits += 1;
  }
  m.k = k + 1 < m.count ? k + 1 : m.count / 2;
  return s;
}

// The 1,000- and the 500,000-platform maps with their texts, loaded once.
edited_map* edited_maps() {
  static edited_map* maps = [] {
    static testsupport::settings_dir settings;
    build_globals();
    static edited_map m[2];
    const int counts[2] = {1'000, 500'000};
    for (int i = 0; i < 2; ++i) {
      load_map(platforms(counts[i]));
      m[i].count = counts[i];
      m[i].k = counts[i] / 2;
      m[i].swap_in_or_out();
    }
    return m;
  }();
  return maps;
}

void check_in_step(benchmark::State& state) {
  for (int i = 0; i < 2; ++i) {
    edited_map& m = edited_maps()[i];
    m.swap_in_or_out();
    if (g.map.size() != static_cast<std::size_t>(m.count)) state.SkipWithError("the texts of g fell out of step");
    m.swap_in_or_out();
  }
}

// What finding one element by name costs a bare program at the least on
// a map of 500,000 beside one of 1,000: one read at random in a table of
// (hash, slot) pairs half full of the names, which on the big map comes
// from far memory. Each read's place depends on the one before, so each
// waits for its memory as an edit waits for its own. The tables sit on
// huge pages, as the map's own name table does. An edit's cost per element
// can grow by this much however little else it does: on a machine whose
// far memory costs as much as a whole edit near, that alone is 2x.
class far_reads {
 public:
  far_reads() {
    const std::size_t names[2] = {1'000, 500'000};
    for (int i = 0; i < 2; ++i) {
      std::size_t size = 16;
      while (size < 2 * names[i]) size *= 2;
      std::uint64_t x = 1;
      tables_[i].resize(size);
      for (std::uint64_t& e : tables_[i]) e = x = mix(x);
    }
  }
  // Times a round of reads in each table, the big one's excess kept.
  void round() {
    const double small = timed(tables_[0]), large = timed(tables_[1]);
    excess_.push_back(large - small);
  }
  // Counter "far_read_us": the median excess of one read in the big table.
  void report(benchmark::State& state) const {
    state.counters["far_read_us"] = testsupport::median(excess_) * 1e6;
  }

 private:
  using table = std::vector<std::uint64_t, huge_pages_allocator<std::uint64_t>>;
  static std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15u;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
  }
  double timed(const table& t) {
    constexpr int reads = 256;
    const std::size_t mask = t.size() - 1;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; ++i) at_ = mix(at_ ^ t[at_ & mask]);
    benchmark::DoNotOptimize(at_);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / reads;
  }
  table tables_[2];
  std::uint64_t at_ = 7;
  std::vector<double> excess_;
};

// The rounds of `round(map)` (the seconds per edit on that map) on the
// two maps side by side, each round on the big map after a round of far
// reads, whose cost is reported beside the edits'.
template <class Round>
void edit_rounds(benchmark::State& state, Round&& round) {
  edited_map* maps = edited_maps();
  far_reads far;
  testsupport::rounds_side_by_side(
      state, [&] { return round(maps[0]); },
      [&] {
        far.round();
        return round(maps[1]);
      },
      "us", 1e6);
  far.report(state);
  check_in_step(state);
}

}  // namespace

// The edits on 1,000 and on 500,000 platforms in rounds side by side;
// each map is swapped in as the game's map for its round, and a round of
// edits first runs once untimed so that each map meets the caches as it
// would after its own edits.
static void BM_MapEdit(benchmark::State& state) {
  constexpr int per_round = 256;
  auto round = [&](edited_map& m) {
    m.swap_in_or_out();
    for (int i = 0; i < per_round; ++i) edit_once(m);
    const auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < per_round; ++i) edit_once(m);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    m.swap_in_or_out();
    return s / (3 * per_round);
  };
  edit_rounds(state, round);
}
BENCHMARK(BM_MapEdit)->Iterations(200);

// Arg: the kind of edit (rename, remove, spawn, move, remove then add),
// alone, in rounds side by side on the two maps as above.
static void BM_MapEditKind(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  constexpr int per_round = 256;
  auto round = [&](edited_map& m) {
    m.swap_in_or_out();
    int edits = 0;
    for (int i = 0; i < per_round; ++i) edit_kind_once(m, kind, edits);
    edits = 0;
    double s = 0;
    for (int i = 0; i < per_round; ++i) s += edit_kind_once(m, kind, edits);
    m.swap_in_or_out();
    return s / edits;
  };
  edit_rounds(state, round);
}
BENCHMARK(BM_MapEditKind)->ArgName("kind")->DenseRange(0, 4)->Iterations(100);

// Baseline: what a bare program does per edit, at 1,000 and at 500,000
// entries side by side: an unordered_map keyed by the element's text, one
// find, erase and emplace, and one new text of the same size.
static void BM_Baseline_BareEdit(benchmark::State& state) {
  struct bare {
    std::unordered_map<std::string, std::string> by_text;
    std::vector<std::string> keys;
    std::size_t k = 0;
  };
  bare maps[2];
  const int counts[2] = {1'000, 500'000};
  for (int i = 0; i < 2; ++i) {
    std::string_view rest;
    const std::string text = platforms(counts[i]);
    rest = text;
    while (!rest.empty()) {
      const std::size_t nl = rest.find('\n');
      maps[i].keys.emplace_back(rest.substr(0, nl));
      rest.remove_prefix(nl + 1);
    }
    for (const std::string& key : maps[i].keys) maps[i].by_text.emplace(key, key);
    maps[i].k = maps[i].keys.size() / 2;
  }
  constexpr int per_round = 256;
  auto round = [&](bare& b) {
    auto once = [&] {
      const std::string& key = b.keys[b.k];
      auto it = b.by_text.find(key);
      benchmark::DoNotOptimize(it);
      b.by_text.erase(it);
      std::string text(key.size(), 'x');
      b.by_text.emplace(key, std::move(text));
      b.k = b.k + 1 < b.keys.size() ? b.k + 1 : b.keys.size() / 2;
    };
    for (int i = 0; i < per_round; ++i) once();
    const auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < per_round; ++i) once();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count() / per_round;
  };
  testsupport::rounds_side_by_side(
      state, [&] { return round(maps[0]); }, [&] { return round(maps[1]); }, "us", 1e6);
}
BENCHMARK(BM_Baseline_BareEdit)->Iterations(100);

// The longest single edit on a freshly loaded 500,000-platform map with
// its texts on g, every edit timed alone: 100,000 of its platforms
// removed, as many added under new names (the lists, the index and the
// name table growing), each renamed, removed, and the map's own added
// back; then 260,000 removed, one of which starts the sweep that drops the
// empty slots, which the edits after it take a share further each. Counter
// "longest_ms" the longest edit outside the sweep, "compacting_ms" the
// longest one of the sweep, "median_us" the typical edit.
static void BM_LongestEdit(benchmark::State& state) {
  edited_maps();  // g built; the edited maps are set aside
  constexpr int changed = 100'000, removed = 260'000;
  const std::string text = platforms(500'000);
  std::vector<double> each, compacting;
  each.reserve(5 * changed + removed);
  for (auto _ : state) {
    state.PauseTiming();
    load_map(text);
    state.ResumeTiming();
    using clock = std::chrono::steady_clock;
    auto timed = [&](auto&& edit) {
      const bool sweeping = current_map().sweep("platform").active;
      const auto t = clock::now();
      edit();
      const double s = std::chrono::duration<double>(clock::now() - t).count();
      (sweeping || current_map().sweep("platform").active ? compacting : each).push_back(s);
    };
    // The map's own platform i, and a new one far from them all.
    auto ox = [](int i) { return (i % 1000) * 30.0; };
    auto oy = [](int i) { return (i / 1000) * 30.0; };
    auto nx = [](int i) { return -999'000.0 + 30.0 * (i % 1000); };
    auto ny = [](int i) { return -999'000.0 + 30.0 * (i / 1000); };
    const std::size_t full = g.map.size();
    for (int i = 0; i < changed; ++i)
      timed([&] { remove_platform(ox(i), ox(i) + 25, oy(i), oy(i) + 25, 0, 0, "wood"); });
    for (int i = 0; i < changed; ++i)
      timed([&] { spawn_platform(nx(i), nx(i) + 25, ny(i), ny(i) + 25, 0, 0, "new " + std::to_string(i)); });
    if (g.map.size() != full) state.SkipWithError("a removal or an addition did not take");
    for (int i = 0; i < changed; ++i)
      timed([&] {
        update_platform(nx(i), nx(i) + 25, ny(i), ny(i) + 25, 0, 0, "new " + std::to_string(i), nx(i),
                        nx(i) + 25, ny(i), ny(i) + 25, 0, 0, "renamed " + std::to_string(i));
      });
    for (int i = 0; i < changed; ++i)
      timed([&] { remove_platform(nx(i), nx(i) + 25, ny(i), ny(i) + 25, 0, 0, "renamed " + std::to_string(i)); });
    for (int i = 0; i < changed; ++i)
      timed([&] { spawn_platform(ox(i), ox(i) + 25, oy(i), oy(i) + 25, 0, 0, "wood"); });
    for (int i = changed; i < changed + removed; ++i)
      timed([&] { remove_platform(ox(i), ox(i) + 25, oy(i), oy(i) + 25, 0, 0, "wood"); });
    if (g.map.size() != full - removed) state.SkipWithError("a rename or removal did not take");
    state.PauseTiming();
    clear_map();
    state.ResumeTiming();
  }
  state.counters["longest_ms"] = *std::max_element(each.begin(), each.end()) * 1e3;
  state.counters["compacting_ms"] = compacting.empty() ? 0 : *std::max_element(compacting.begin(), compacting.end()) * 1e3;
  state.counters["median_us"] = testsupport::median(each) * 1e6;
}
BENCHMARK(BM_LongestEdit)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: the same 760,000 single edits on a bare unordered_map of the
// 500,000 platforms' texts, each timed alone.
static void BM_Baseline_BareLongestEdit(benchmark::State& state) {
  std::unordered_map<std::string, std::string> by_text;
  std::vector<std::string> own;
  {
    const std::string text = platforms(500'000);
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::size_t nl = rest.find('\n');
      own.emplace_back(rest.substr(0, nl));
      by_text.emplace(own.back(), own.back());
      rest.remove_prefix(nl + 1);
    }
  }
  constexpr int changed = 100'000;
  std::vector<double> each;
  each.reserve(5 * changed);
  for (auto _ : state) {
    using clock = std::chrono::steady_clock;
    auto timed = [&](auto&& edit) {
      const auto t = clock::now();
      edit();
      each.push_back(std::chrono::duration<double>(clock::now() - t).count());
    };
    for (int i = 0; i < changed; ++i) timed([&] { by_text.erase(own[i]); });
    for (int i = 0; i < changed; ++i) timed([&] { by_text.emplace("new " + std::to_string(i), "x"); });
    for (int i = 0; i < changed; ++i)
      timed([&] {
        by_text.erase("new " + std::to_string(i));
        by_text.emplace("renamed " + std::to_string(i), "x");
      });
    for (int i = 0; i < changed; ++i) timed([&] { by_text.erase("renamed " + std::to_string(i)); });
    for (int i = 0; i < changed; ++i) timed([&] { by_text.emplace(own[i], own[i]); });
    for (int i = changed; i < changed + 260'000; ++i) timed([&] { by_text.erase(own[i]); });
  }
  state.counters["longest_ms"] = *std::max_element(each.begin(), each.end()) * 1e3;
  state.counters["median_us"] = testsupport::median(each) * 1e6;
}
BENCHMARK(BM_Baseline_BareLongestEdit)->Iterations(1)->Unit(benchmark::kMillisecond);

// The longest single edit of the churn that makes the most slots a kind can
// come to: on a freshly loaded 500,000-platform map with its texts on g,
// the oldest platform removed and added back, pair after pair, until the
// empty slots outnumber the live ones (about 1,000,000 slots) and the
// sweep that then drops them is over. Counters as BM_LongestEdit's, and
// "slots" the most slots the list came to, "edits" the edits made.
static void BM_LongestChurnEdit(benchmark::State& state) {
  edited_maps();  // g built; the edited maps are set aside
  constexpr int count = 500'000;
  const std::string text = platforms(count);
  std::vector<double> each, sweeping;
  each.reserve(3 * count);
  std::size_t slots = 0, edits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    load_map(text);
    state.ResumeTiming();
    const world_map& m = current_map();
    using clock = std::chrono::steady_clock;
    auto timed = [&](auto&& edit) {
      const bool was = m.sweep("platform").active;
      const auto t = clock::now();
      edit();
      const double s = std::chrono::duration<double>(clock::now() - t).count();
      (was || m.sweep("platform").active ? sweeping : each).push_back(s);
      slots = std::max(slots, m.slot_count("platform"));
      ++edits;
    };
    bool swept = false;
    for (int i = 0; !(swept && !m.sweep("platform").active); i = (i + 1) % count) {
      const double x = (i % 1000) * 30, y = (i / 1000) * 30;
      timed([&] { remove_platform(x, x + 25, y, y + 25, 0, 0, "wood"); });
      timed([&] { spawn_platform(x, x + 25, y, y + 25, 0, 0, "wood"); });
      swept = swept || m.sweep("platform").active;
    }
    if (g.map.size() != static_cast<std::size_t>(count) || g.map.slots() != m.slot_count("platform"))
      state.SkipWithError("the texts of g fell out of step");
    state.PauseTiming();
    clear_map();
    state.ResumeTiming();
  }
  state.counters["longest_ms"] = *std::max_element(each.begin(), each.end()) * 1e3;
  state.counters["compacting_ms"] = sweeping.empty() ? 0 : *std::max_element(sweeping.begin(), sweeping.end()) * 1e3;
  state.counters["median_us"] = testsupport::median(each) * 1e6;
  state.counters["slots"] = static_cast<double>(slots);
  state.counters["edits"] = static_cast<double>(edits);
}
BENCHMARK(BM_LongestChurnEdit)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: as many single edits, the oldest text erased and put back in
// turn, on a bare unordered_map of the 500,000 platforms' texts, each
// timed alone.
static void BM_Baseline_BareChurnEdit(benchmark::State& state) {
  std::unordered_map<std::string, std::string> by_text;
  std::vector<std::string> own;
  {
    const std::string text = platforms(500'000);
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::size_t nl = rest.find('\n');
      own.emplace_back(rest.substr(0, nl));
      by_text.emplace(own.back(), own.back());
      rest.remove_prefix(nl + 1);
    }
  }
  // As many pairs as the churn above makes before its sweep is over.
  constexpr std::size_t pairs = 500'000 + 1'024;
  std::vector<double> each;
  each.reserve(2 * pairs);
  for (auto _ : state) {
    using clock = std::chrono::steady_clock;
    auto timed = [&](auto&& edit) {
      const auto t = clock::now();
      edit();
      each.push_back(std::chrono::duration<double>(clock::now() - t).count());
    };
    for (std::size_t i = 0; i < pairs; ++i) {
      const std::string& key = own[i % own.size()];
      timed([&] { by_text.erase(key); });
      timed([&] { by_text.emplace(key, key); });
    }
  }
  state.counters["longest_ms"] = *std::max_element(each.begin(), each.end()) * 1e3;
  state.counters["median_us"] = testsupport::median(each) * 1e6;
}
BENCHMARK(BM_Baseline_BareChurnEdit)->Iterations(1)->Unit(benchmark::kMillisecond);

// The longest single addition of a map that grows by additions alone: a
// 1,000-platform map loaded, its texts on g, then platforms added one by
// one until it holds 500,000. Counters as BM_LongestEdit's.
static void BM_LongestGrowingEdit(benchmark::State& state) {
  edited_maps();  // g built; the edited maps are set aside
  constexpr int loaded = 1'000, count = 500'000;
  const std::string text = platforms(loaded);
  std::vector<double> each;
  each.reserve(count);
  for (auto _ : state) {
    state.PauseTiming();
    load_map(text);
    state.ResumeTiming();
    using clock = std::chrono::steady_clock;
    for (int i = loaded; i < count; ++i) {
      const double x = (i % 1000) * 30, y = (i / 1000) * 30;
      const auto t = clock::now();
      spawn_platform(x, x + 25, y, y + 25, 0, 0, "wood");
      each.push_back(std::chrono::duration<double>(clock::now() - t).count());
    }
    if (g.map.size() != static_cast<std::size_t>(count)) state.SkipWithError("the texts of g fell out of step");
    state.PauseTiming();
    clear_map();
    state.ResumeTiming();
  }
  state.counters["longest_ms"] = *std::max_element(each.begin(), each.end()) * 1e3;
  state.counters["median_us"] = testsupport::median(each) * 1e6;
}
BENCHMARK(BM_LongestGrowingEdit)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: the same additions to a bare unordered_map of the texts, each
// timed alone (its own rehashes included).
static void BM_Baseline_BareGrowingEdit(benchmark::State& state) {
  constexpr int loaded = 1'000, count = 500'000;
  std::vector<std::string> texts;
  for (int i = loaded; i < count; ++i) {
    const int x = (i % 1000) * 30, y = (i / 1000) * 30;
    texts.push_back(std::to_string(x) + ":" + std::to_string(x + 25) + ":" + std::to_string(y) + ":" +
                    std::to_string(y + 25) + ":0:0:wood");
  }
  std::vector<double> each;
  each.reserve(count);
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> by_text(loaded);
    using clock = std::chrono::steady_clock;
    for (const std::string& t : texts) {
      const auto start = clock::now();
      by_text.emplace(t, t);
      each.push_back(std::chrono::duration<double>(clock::now() - start).count());
    }
  }
  state.counters["longest_ms"] = *std::max_element(each.begin(), each.end()) * 1e3;
  state.counters["median_us"] = testsupport::median(each) * 1e6;
}
BENCHMARK(BM_Baseline_BareGrowingEdit)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Loading, mirrors included -----------------------------------------------

namespace {
const std::string& mixed_map(int elements) {
  static std::map<int, std::string> texts;
  auto& t = texts[elements];
  if (t.empty()) t = testsupport::generated_map(elements);
  return t;
}
}  // namespace

// Baseline: a lean bare parse of the text: split the lines, read each
// number with std::from_chars, and keep a vector of records of six doubles
// and a type (the last field that is not a number).
void lean_parse(const std::string& text) {
  struct record {
    double v[6];
    std::string type;
  };
  std::vector<record> records;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    const std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    record r{};
    std::string_view type;
    int numbers = 0;
    for (std::size_t start = line.find(':') + 1;;) {
      const std::size_t colon = line.find(':', start);
      const std::string_view f = line.substr(start, colon - start);
      double v;
      if (std::from_chars(f.data(), f.data() + f.size(), v).ec == std::errc()) {
        if (numbers < 6) r.v[numbers] = v;
        ++numbers;
      } else {
        type = f;
      }
      if (colon == std::string_view::npos) break;
      start = colon + 1;
    }
    r.type = type;
    records.push_back(std::move(r));
  }
  benchmark::DoNotOptimize(records.data());
}

// Arg: elements of every kind. The game's whole load (the map parsed and
// indexed, its texts on g) and the lean bare parse of the same text, in
// rounds side by side: each leaves the heap to the other as it found it,
// and the bare parse alone runs 70 ms or 125 ms at 500,000 by what the
// heap held before (glibc's threshold for mapping large blocks moves with
// what was freed), so figures taken apart did not compare.
static void BM_LoadMapBesideLeanParse(benchmark::State& state) {
  edited_maps();  // g built; the edited maps are set aside
  const std::string& text = mixed_map(static_cast<int>(state.range(0)));
  using clock = std::chrono::steady_clock;
  testsupport::rounds_side_by_side(
      state,
      [&] {
        const auto start = clock::now();
        lean_parse(text);
        return std::chrono::duration<double>(clock::now() - start).count();
      },
      [&] {
        const auto start = clock::now();
        load_map(text);
        benchmark::DoNotOptimize(g.map.size());
        const double took = std::chrono::duration<double>(clock::now() - start).count();
        // Freeing the map is no part of loading the next one.
        clear_map();
        return took;
      },
      "ms", 1e3);
}
BENCHMARK(BM_LoadMapBesideLeanParse)->Arg(50'000)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMapBesideLeanParse)->Arg(500'000)->Iterations(9)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
