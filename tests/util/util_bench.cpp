#include <benchmark/benchmark.h>

#include "engine/util/savedata.h"
#include "engine/util/variable_management.h"
#include "tests/support/temp_dirs.h"

// Every server message is split once as it arrives.
static void BM_SplitServerMessage(benchmark::State& state) {
  const std::string message = "play3d gunshot12.ogg 104.5 33 2 centralmap 100 extra fields here";
  for (auto _ : state) benchmark::DoNotOptimize(string_split(message, " ", false));
}
BENCHMARK(BM_SplitServerMessage);

static void BM_ParseCoordinate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(string_to_number("-1234.625"));
}
BENCHMARK(BM_ParseCoordinate);

// The settings are written after many menu changes; the save is durable
// (fsync), so its cost is mostly the disk's. Each round changes one value:
// a save with nothing changed writes nothing.
static void BM_SaveSettings(benchmark::State& state) {
  testsupport::temp_dir dir;
  savedata sd((dir / "settings.dat").string());
  for (int i = 0; i < 78; ++i) sd.add("key" + std::to_string(i), i % 3 ? nlohmann::json(i) : "text value");
  int round = 0;
  for (auto _ : state) {
    sd.add("key1", ++round);
    benchmark::DoNotOptimize(sd.save());
  }
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
