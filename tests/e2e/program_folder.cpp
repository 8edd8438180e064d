/*
 * Sets up a folder in which the built program can run on its own, composes the environment it runs
 * under, and words the failure when it does not say what a test waits for. A test first fills the
 * folder, then starts the program with the composed environment, and then polls its speech log
 * until a line matches, the program ends or time runs out. Both kinds of failure carry the same
 * report of the last speech, the output and the process state. The sound key goes into the packing
 * step and into the program's environment under one variable name, so a test passes the same key
 * to both.
 */
#include "tests/e2e/program_folder.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/e2e/desktop.h"
#include "tests/support/local_server.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"

namespace e2e {

namespace fs = std::filesystem;

fs::path built_program() { return KALVORA_PROGRAM; }

// The folder must exist already and hold no file called program_name: copy_file throws on an
// existing target instead of replacing it.
void make_program_folder(const fs::path& folder, const std::string& sound_key, const std::string& program_name) {
  const fs::path program = built_program();
  fs::copy_file(program, folder / program_name);
  for (const auto& entry : fs::directory_iterator(program.parent_path())) {
    // Only names that end in .so are linked; a versioned name such as libx.so.1 has the extension
    // .1 and is passed over.
    if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
  const fs::path sounds = folder / "sound-files";
  testsupport::write_client_sounds(sounds);
  // Packing the client's sounds takes seconds, and a minute or more in the
  // sanitizer build on a heavily loaded machine.
  const run_result packed = run_program({KALVORA_SOUNDPACK, sounds.string(), (folder / "sounds.dat").string()},
                                        environment_with({{"KALVORA_SOUND_KEY", sound_key}}),
                                        testsupport::scaled(milliseconds(150'000)));
  // A failed packing throws with the packer's output, so the texts below are not written and no
  // test starts on a half-filled folder.
  if (packed.status != 0) throw std::runtime_error("soundpack failed: " + packed.output);
  testsupport::write_file(folder / "rules.txt", "Be kind to other players.\n");
  testsupport::write_file(folder / "privacy.txt", "Nothing leaves this computer.\n");
}

environment game_settings(const fs::path& settings, const std::string& speech_log,
                          testsupport::local_server& server, const std::string& handshake_token,
                          const std::string& sound_key) {
  return {{"SDL_AUDIODRIVER", "dummy"},
          {"ALSOFT_DRIVERS", "null"},
          {"XDG_CONFIG_HOME", settings.string()},
          {"KALVORA_SPEECH_LOG", speech_log},
          {"KALVORA_WEB", server.web().base_url()},
          {"KALVORA_PORT", std::to_string(server.game().port())},
          {"KALVORA_HANDSHAKE_TOKEN", handshake_token},
          {"KALVORA_SOUND_KEY", sound_key},
          {"KALVORA_DOWNLOAD", ""}};
}

environment without_display(environment changes) {
  // insert leaves a key that is present alone, so a driver the caller chose wins over these
  // defaults.
  changes.insert({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "null"}});
  environment env = environment_with(changes);
  // Erased after the merge, so that neither display variable survives, even one given in changes.
  env.erase("DISPLAY");
  env.erase("WAYLAND_DISPLAY");
  return env;
}

namespace {

// The last `count` lines of `lines`, each indented.
std::string last_lines(const std::vector<std::string>& lines, std::size_t count) {
  std::string out;
  const std::size_t first = lines.size() > count ? lines.size() - count : 0;
  if (first > 0) out += "    (" + std::to_string(first) + " lines before)\n";
  for (std::size_t i = first; i < lines.size(); ++i) out += "    " + lines[i] + "\n";
  if (lines.empty()) out += "    (nothing)\n";
  return out;
}

// How a program that still runs stands: its state and the processor time
// it has used so far, which tell one that waits on something (asleep, its
// time standing still) from one the machine gives no time (runnable, its
// time growing slowly). "" once it is gone.
std::string how_it_stands(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(file, stat)) return "";
  // The fields after the name, which may hold blanks and parentheses.
  const std::size_t name_end = stat.rfind(')');
  // Searching from the end finds the parenthesis that closes the name, even for a name like "a)
  // b".
  if (name_end == std::string::npos) return "";
  std::istringstream fields(stat.substr(name_end + 1));
  std::string state;
  std::string skip;
  fields >> state;
  // The state is field 3 of the stat line; skipping fields 4 to 13 leaves the user and system
  // times, fields 14 and 15, next.
  for (int field = 4; field <= 13; ++field) fields >> skip;
  double user = 0;
  double system = 0;
  fields >> user >> system;
  // Both times are counted in clock ticks: at 100 ticks a second, 250 user and 50 system ticks
  // give 3.0 s.
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  // A state letter not listed is shown as it is; the pointer then leads into state, which lives
  // until the text is built.
  const char* name = state == "R"   ? "runnable"
                     : state == "S" ? "asleep"
                     : state == "D" ? "waiting on a device"
                     : state == "T" ? "stopped"
                     : state == "Z" ? "ended, not yet reaped"
                                    : state.c_str();
  char text[128];
  std::snprintf(text, sizeof text, " (%s, %.1f s of processor time so far)", name, (user + system) / ticks);
  return text;
}

}  // namespace

std::string last_words(const testsupport::speech_log& speech, child_process& program) {
  const std::string ended = program.how_it_ended();
  // The process is looked up only while it runs, since the number of one that is gone may pass to
  // another process.
  const std::string stands = program.running() ? how_it_stands(program.pid()) : "";
  return "\n  the program: " + ended + stands + "\n  it said last:\n" + last_lines(speech.lines(), 6) +
         "  its output (stdout and stderr) ended:\n" +
         last_lines(testsupport::read_lines(program.output()), 12);
}

// Every look goes through the whole log, so a line spoken before the call matches too. At least
// one look is made, even with a limit of zero.
testing::AssertionResult said(const testsupport::speech_log& speech, child_process& program,
                              const std::function<bool(const std::string&)>& match, const std::string& what,
                              milliseconds limit, const std::function<void()>& each_look) {
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + limit;
  for (;;) {
    // The lines are read before the check, so a line said just before the
    // end is still found.
    const bool ran = program.running();
    // Called before the log is read, in each round including the last; an empty function is
    // skipped.
    if (each_look) each_look();
    for (const auto& line : speech.lines())
      if (match(line)) return testing::AssertionSuccess();
    const auto waited = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    if (!ran)
      return testing::AssertionFailure() << "the program " << program.how_it_ended() << " before saying " << what
                                         << " (waited " << waited.count() << " ms)" << last_words(speech, program);
    // Checked after a look, so the wait can overrun by a pause: a limit of 120 ms fails at the
    // look near 150 ms.
    if (std::chrono::steady_clock::now() >= end)
      return testing::AssertionFailure() << "never said " << what << " in " << waited.count() << " ms"
                                         << last_words(speech, program);
    std::this_thread::sleep_for(milliseconds(50));
  }
}

testing::AssertionResult said(const testsupport::speech_log& speech, child_process& program, const std::string& line,
                              milliseconds limit) {
  // The whole line must be equal; a longer line that contains it does not count.
  return said(speech, program, [&](const std::string& l) { return l == line; }, '"' + line + '"', limit);
}

}  // namespace e2e
