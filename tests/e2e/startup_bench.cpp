// Start-up of the real program under a virtual X display, from its start
// to the first line of the main menu spoken, with a 50 MB sound pack and
// every start-up step the player meets on a usual start (the message of
// the day already seen, the rules accepted). The waits the start-up makes
// on purpose (the window's settling time and the opening sound) are taken
// off. Beside it, in the same run and in turn with it, a bare program: an
// SDL window and one spoken line, once with SDL's default window surface
// (backed by OpenGL on X11) and once with the plain surface the game asks
// for, so that the game's own cost shows apart from the drawing path.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/util/security.h"
#include "tests/e2e/desktop.h"
#include "tests/support/local_server.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/bench_rounds.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* handshake_token = "bench-handshake-token";
constexpr const char* sound_key = "bench-sound-key";
constexpr const char* first_menu_line = "Main menu";
// The start-up's own waits: the window settling, then the opening sound.
constexpr double fixed_waits_s = 0.5 + 4.0;
constexpr std::size_t pack_bytes = 50u << 20;

// The program's name here: the game refuses to start while a process of
// its own name runs, and other test or bench runs on the machine may be
// running one: each run names its copy apart (a process name keeps 15
// characters).
const std::string program_name = "kalvora-b" + std::to_string(getpid() % 1000000);

// The program folder: the program, its libraries, rules and privacy texts
// and a sound pack of 50 MB (the client's sounds and filler entries).
void make_program_folder(const fs::path& folder) {
  const fs::path program = KALVORA_PROGRAM;
  fs::copy_file(program, folder / program_name);
  for (const auto& entry : fs::directory_iterator(program.parent_path()))
    if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), folder / entry.path().filename());
  const fs::path sounds = folder / "sound-files";
  testsupport::write_client_sounds(sounds);
  std::mt19937 random(7);
  std::vector<char> filler(1u << 20);
  std::size_t written = 0;
  for (const auto& entry : fs::directory_iterator(sounds)) written += fs::file_size(entry.path());
  for (int i = 0; written < pack_bytes; ++i) {
    std::ofstream out(sounds / ("filler" + std::to_string(i) + ".ogg"), std::ios::binary);
    for (int mb = 0; mb < 4 && written < pack_bytes; ++mb) {
      for (char& c : filler) c = static_cast<char>(random());
      out.write(filler.data(), static_cast<std::streamsize>(filler.size()));
      written += filler.size();
    }
  }
  const auto packed = e2e::run_program({KALVORA_SOUNDPACK, sounds.string(), (folder / "sounds.dat").string()},
                                       e2e::environment_with({{"KALVORA_SOUND_KEY", sound_key}}), milliseconds(120000));
  if (packed.status != 0) throw std::runtime_error("soundpack failed: " + packed.output);
  fs::remove_all(sounds);
  std::ofstream(folder / "rules.txt") << "Be kind to other players.\n";
  std::ofstream(folder / "privacy.txt") << "Nothing leaves this computer.\n";
}

// A settings folder of a player who has started before.
void make_settings(const fs::path& settings) {
  const fs::path dir = settings / "brellworks/kalvora";
  fs::create_directories(dir);
  std::ofstream(dir / "settings.dat") << R"({"name": "tester", "rules3": 1, "privacy": 1, "tutorial": 1})";
  std::ofstream(dir / "motdhash.dat") << string_hash(std::string(testsupport::local_server::message_of_the_day), 2, false);
}

struct setup {
  e2e::virtual_display display;
  testsupport::temp_dir folder{"kalvora-program"};
  testsupport::local_server server{handshake_token};
  setup() {
    if (!display.started()) throw std::runtime_error("no virtual X display: " + display.error());
    make_program_folder(folder.path());
  }
};

setup& the_setup() {
  static setup s;
  return s;
}

// Seconds from the start of `argv` until `line` is in the speech log.
double time_to_line(const std::vector<std::string>& argv, const e2e::environment& extra) {
  setup& s = the_setup();
  testsupport::temp_dir settings{"kalvora-appdata"};
  testsupport::temp_dir log_dir{"kalvora-speech"};
  make_settings(settings.path());
  const fs::path log = log_dir.path() / "speech.log";
  std::ofstream(log).close();
  e2e::environment env = e2e::environment_with({
      {"DISPLAY", s.display.name()},
      {"SDL_VIDEODRIVER", "x11"},
      {"SDL_AUDIODRIVER", "dummy"},
      {"ALSOFT_DRIVERS", "null"},
      {"XDG_CONFIG_HOME", settings.path().string()},
      {"KALVORA_SPEECH_LOG", log.string()},
  });
  for (const auto& [k, v] : extra) env[k] = v;
  const auto start = clock_type::now();
  e2e::child_process child(argv, env, log_dir.path() / "output.txt");
  const auto deadline = start + std::chrono::seconds(60);
  // With KALVORA_BENCH_LINES set, when each line came (for finding where
  // the start-up spends its time).
  const bool report = std::getenv("KALVORA_BENCH_LINES") != nullptr;
  std::size_t reported = 0;
  for (;;) {
    std::ifstream in(log);
    std::string text;
    std::size_t n = 0;
    while (std::getline(in, text)) {
      if (report && n++ == reported) {
        ++reported;
        std::fprintf(stderr, "%8.3f s  %s\n", std::chrono::duration<double>(clock_type::now() - start).count(), text.c_str());
      }
      if (testsupport::spoken_text(text) == first_menu_line) return std::chrono::duration<double>(clock_type::now() - start).count();
    }
    if (clock_type::now() > deadline || !child.running())
      throw std::runtime_error("\"" + std::string(first_menu_line) + "\" was never spoken (" + child.how_it_ended() + ")");
    std::this_thread::sleep_for(milliseconds(1));
  }
}

double client_start() {
  setup& s = the_setup();
  return time_to_line({(s.folder.path() / program_name).string()},
                      {{"KALVORA_WEB", s.server.web().base_url()},
                       {"KALVORA_PORT", std::to_string(s.server.game().port())},
                       {"KALVORA_HANDSHAKE_TOKEN", handshake_token},
                       {"KALVORA_MATCH_TOKEN", "bench-match-token"},
                       {"KALVORA_SOUND_KEY", sound_key},
                       {"KALVORA_DOWNLOAD", ""}}) -
         fixed_waits_s;
}

double bare_start() { return time_to_line({BARE_WINDOW_LINE}, {}); }
double bare_plain_start() { return time_to_line({BARE_WINDOW_LINE}, {{"SDL_FRAMEBUFFER_ACCELERATION", "0"}}); }

using testsupport::median;

void BM_StartToFirstMenuLine(benchmark::State& state) {
  the_setup();
  std::vector<double> mine, bare, plain, ratios, plain_ratios;
  bool client_first = true;
  for (auto _ : state) {
    double c = 0, b = 0, p = 0;
    if (client_first) c = client_start();
    b = bare_start();
    p = bare_plain_start();
    if (!client_first) c = client_start();
    client_first = !client_first;
    mine.push_back(c);
    bare.push_back(b);
    plain.push_back(p);
    ratios.push_back(c / b);
    plain_ratios.push_back(c / p);
    state.SetIterationTime(c);
  }
  state.counters["start_s"] = median(mine);
  state.counters["bare_s"] = median(bare);
  state.counters["ratio"] = median(ratios);
  state.counters["bare_plain_s"] = median(plain);
  state.counters["plain_ratio"] = median(plain_ratios);
}
BENCHMARK(BM_StartToFirstMenuLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
