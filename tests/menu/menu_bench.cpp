// Cost of the per-frame guard that protects a menu from nested runs on the
// same object: a copy of the menu in every frame that has a callback.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "engine/util/translation.h"
#include "globals/globals.h"
#include "menu/menu.h"
#include "tests/support/bench_rounds.h"
#include "tests/support/sdl_input.h"
#include "tests/support/speech_log.h"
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
// loaded beside the same menu with no language, in rounds side by side
// (each round builds its menu ten times, timed in this thread's CPU
// seconds, which the other programs of a busy machine do not lengthen):
// the two measured apart drifted with the machine by more than the
// language costs.
static double thread_cpu_s() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

static void BM_MenuOfMapLines(benchmark::State& state) {
  testsupport::settings_dir settings;
  build_globals();
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i)
    lines.push_back("platform:" + std::to_string(i) + ":" + std::to_string(i + 9) +
                    ":0:9:0:0:surface " + std::to_string(i));
  std::string language;
  for (int i = 0; i < 5000; ++i)
    language += "Entry number " + std::to_string(i) + " of the menus=Eintrag Nummer " + std::to_string(i) +
                " der Menüs\n";
  // A few of the lines have a translation, as in a real language file.
  for (int i = 0; i < 3000; i += 100) language += lines[i] + "=" + lines[i] + " (de)\n";
  // The table the client fills once as the language file arrives; each
  // round starts from it, and only the menus are timed.
  translation_cache loaded;
  load_translations(language, loaded);
  constexpr int menus_a_round = 10;
  auto round = [&](bool with_language) {
    g.lngdata = with_language ? language : std::string();
    g.transcache = with_language ? loaded : translation_cache();
    const double start = thread_cpu_s();
    for (int i = 0; i < menus_a_round; ++i) {
      sorvel::menu m;
      for (const std::string& line : lines) m.add_item_tts(line, line);
      benchmark::DoNotOptimize(m.items.data());
    }
    return (thread_cpu_s() - start) / menus_a_round;
  };
  testsupport::rounds_side_by_side(state, [&] { return round(false); }, [&] { return round(true); }, "ms", 1e3);
  g.lngdata.clear();
  g.transcache.clear();
}
BENCHMARK(BM_MenuOfMapLines)->Iterations(41)->Unit(benchmark::kMillisecond);

namespace {

using frame_clock = std::chrono::steady_clock;

double seconds_since(frame_clock::time_point t) {
  return std::chrono::duration<double>(frame_clock::now() - t).count();
}

// What a round of a menu (or of its bare loop) costs: the mean idle frame
// and the mean time from a key pushed to two frames later, by which the
// entry it moved to has been spoken.
struct frame_costs {
  double frame_s = 0;
  double key_s = 0;
};

// The frames of one round, counted at one point of the loop: a cycle of
// four frames pushes Down or Up (in turn, so the cursor walks between the
// first two entries) in its first, times the key's answer at its third
// and an idle frame from its third to its fourth. Escape after the last.
class menu_round_clock {
 public:
  static constexpr int cycles = 32;

  // Called once a frame; false once the round has pushed its Escape.
  bool tick() {
    const int c = frame_ % 4;
    const int cycle = frame_ / 4;
    ++frame_;
    if (cycle >= cycles) {
      if (c == 0) testsupport::push_key(SDLK_ESCAPE);
      return c == 0;
    }
    if (c == 0) {
      pushed_ = frame_clock::now();
      testsupport::push_key(cycle % 2 == 0 ? SDLK_DOWN : SDLK_UP);
    } else if (c == 2) {
      key_s_ += seconds_since(pushed_);
      idle_from_ = frame_clock::now();
    } else if (c == 3) {
      frame_s_ += seconds_since(idle_from_);
    }
    return true;
  }
  frame_costs costs() const { return {frame_s_ / cycles, key_s_ / cycles}; }

 private:
  int frame_ = 0;
  frame_clock::time_point pushed_, idle_from_;
  double frame_s_ = 0, key_s_ = 0;
};

std::string shop_entry_text(int i) { return "Item number " + std::to_string(i) + " of the shop"; }

// One round of the real menu loop on `m`, timed from its per-frame callback.
frame_costs menu_round(sorvel::menu& m) {
  menu_round_clock clock;
  m.callback = [&clock](sorvel::menu&) { clock.tick(); };
  m.run("", true, 0);
  return clock.costs();
}

// The bare loop beside it: the same texts in a vector, the events polled
// from SDL, Down and Up moving an index and speaking the text there, the
// same clock at the same point of each pass.
frame_costs bare_round(const std::vector<std::string>& texts) {
  menu_round_clock clock;
  std::size_t at = 0;
  bool going = true;
  while (going) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type != SDL_KEYDOWN) continue;
      const SDL_Keycode key = e.key.keysym.sym;
      if (key == SDLK_ESCAPE) going = false;
      if (key == SDLK_DOWN && at + 1 < texts.size()) speak(texts[++at]);
      if (key == SDLK_UP && at > 0) speak(texts[--at]);
    }
    if (going) clock.tick();
  }
  return clock.costs();
}

}  // namespace

// The frame of an open menu and a key's answer in it, in a menu of 10 and
// one of 1,000,000 spoken entries, each round run through the real loop
// (`run`, with its per-frame callback) beside the bare loop over a vector
// of the same texts, the four taking turns. Counters: each one's median
// idle frame and key's answer in microseconds, the ratios of each menu's
// to the bare loop's of the same size and of the big menu's to the small
// one's, each the median of the rounds' ratios.
static void BM_MenuFrameAndKey(benchmark::State& state) {
  testsupport::settings_dir settings;
  testsupport::sdl_session sdl;
  testsupport::speech_log speech;
  build_globals();
  set_event_pacing(false);
  const int sizes[2] = {10, 1'000'000};
  sorvel::menu menus[2];
  std::vector<std::string> texts[2];
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < sizes[k]; ++i) {
      texts[k].push_back(shop_entry_text(i));
      menus[k].add_item_tts(texts[k].back(), "item" + std::to_string(i));
    }
  }
  std::vector<double> frame[2], key[2], bare_frame[2], bare_key[2], frame_ratio, key_ratio;
  std::vector<double> frame_bare_ratio[2], key_bare_ratio[2];
  int turn = 0;
  for (auto _ : state) {
    frame_costs got[2], bare[2];
    for (int step = 0; step < 4; ++step) {
      const int which = (step + turn) % 4;
      if (which < 2) {
        got[which] = menu_round(menus[which]);
      } else {
        bare[which - 2] = bare_round(texts[which - 2]);
      }
    }
    ++turn;
    speech.clear();
    for (int k = 0; k < 2; ++k) {
      frame[k].push_back(got[k].frame_s);
      key[k].push_back(got[k].key_s);
      bare_frame[k].push_back(bare[k].frame_s);
      bare_key[k].push_back(bare[k].key_s);
    }
    frame_ratio.push_back(got[1].frame_s / got[0].frame_s);
    key_ratio.push_back(got[1].key_s / got[0].key_s);
    for (int k = 0; k < 2; ++k) {
      frame_bare_ratio[k].push_back(got[k].frame_s / bare[k].frame_s);
      key_bare_ratio[k].push_back(got[k].key_s / bare[k].key_s);
    }
  }
  const char* names[2] = {"small", "large"};
  for (int k = 0; k < 2; ++k) {
    const std::string n = names[k];
    state.counters["frame_" + n + "_us"] = testsupport::median(frame[k]) * 1e6;
    state.counters["key_" + n + "_us"] = testsupport::median(key[k]) * 1e6;
    state.counters["bare_frame_" + n + "_us"] = testsupport::median(bare_frame[k]) * 1e6;
    state.counters["bare_key_" + n + "_us"] = testsupport::median(bare_key[k]) * 1e6;
    state.counters["frame_" + n + "_bare_ratio"] = testsupport::median(frame_bare_ratio[k]);
    state.counters["key_" + n + "_bare_ratio"] = testsupport::median(key_bare_ratio[k]);
  }
  state.counters["frame_ratio"] = testsupport::median(frame_ratio);
  state.counters["key_ratio"] = testsupport::median(key_ratio);
  set_event_pacing(true);
}
BENCHMARK(BM_MenuFrameAndKey)->Iterations(11)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
