// Cost of the per-frame guard that protects a menu from nested runs on the
// same object: a copy of the menu in every frame that has a callback.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/util/translation.h"
#include "globals/globals.h"
#include "menu/menu.h"
#include "tests/support/temp_dirs.h"

static void BM_MenuCopy(benchmark::State& state) {
  sorvel::menu m;
  for (int i = 0; i < state.range(0); ++i) m.add_item("ambience" + std::to_string(i) + ".ogg", "ambience");
  for (auto _ : state) {
    sorvel::menu copy(m);
    benchmark::DoNotOptimize(copy.items.data());
  }
}
BENCHMARK(BM_MenuCopy)->Arg(2)->Arg(117)->Arg(1000);

// The menu of map lines the builder edits ("menueditline"): 3,000 lines
// offered as spoken entries, with a language file of 5,000 entries just
// loaded (arg 1) beside the same menu with no language (arg 0).
static void BM_MenuOfMapLines(benchmark::State& state) {
  testsupport::settings_dir settings;
  build_globals();
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i)
    lines.push_back("platform:" + std::to_string(i) + ":" + std::to_string(i + 9) +
                    ":0:9:0:0:surface " + std::to_string(i));
  std::string language;
  if (state.range(0) != 0) {
    for (int i = 0; i < 5000; ++i)
      language += "Entry number " + std::to_string(i) + " of the menus=Eintrag Nummer " +
                  std::to_string(i) + " der Menüs\n";
    // A few of the lines have a translation, as in a real language file.
    for (int i = 0; i < 3000; i += 100) language += lines[i] + "=" + lines[i] + " (de)\n";
  }
  g.lngdata = language;
  // The table the client fills once as the language file arrives; each
  // round starts from it, and only the menu is timed.
  translation_cache loaded;
  load_translations(g.lngdata, loaded);
  for (auto _ : state) {
    state.PauseTiming();
    g.transcache = loaded;
    state.ResumeTiming();
    sorvel::menu m;
    for (const std::string& line : lines) m.add_item_tts(line, line);
    benchmark::DoNotOptimize(m.items.data());
  }
  g.lngdata.clear();
  g.transcache.clear();
}
BENCHMARK(BM_MenuOfMapLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
