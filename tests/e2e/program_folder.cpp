#include "tests/e2e/program_folder.h"

#include <stdexcept>
#include <thread>

#include "tests/e2e/desktop.h"
#include "tests/support/local_server.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"

namespace e2e {

namespace fs = std::filesystem;

fs::path built_program() { return KALVORA_PROGRAM; }

void make_program_folder(const fs::path& folder, const std::string& sound_key, const std::string& program_name) {
  const fs::path program = built_program();
  fs::copy_file(program, folder / program_name);
  for (const auto& entry : fs::directory_iterator(program.parent_path())) {
    if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
  const fs::path sounds = folder / "sound-files";
  testsupport::write_client_sounds(sounds);
  // Packing the client's sounds takes seconds, and a minute or more in the
  // sanitizer build on a heavily loaded machine.
  const run_result packed = run_program({KALVORA_SOUNDPACK, sounds.string(), (folder / "sounds.dat").string()},
                                        environment_with({{"KALVORA_SOUND_KEY", sound_key}}),
                                        testsupport::scaled(milliseconds(150'000)));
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
  changes.insert({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "null"}});
  environment env = environment_with(changes);
  env.erase("DISPLAY");
  env.erase("WAYLAND_DISPLAY");
  return env;
}

testing::AssertionResult said(const testsupport::speech_log& speech, child_process& program,
                              const std::function<bool(const std::string&)>& match, const std::string& what,
                              milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The lines are read before the check, so a line said just before the
    // end is still found.
    const bool ran = program.running();
    for (const auto& line : speech.lines())
      if (match(line)) return testing::AssertionSuccess();
    if (!ran) return testing::AssertionFailure() << "the program " << program.how_it_ended() << " before saying " << what;
    if (std::chrono::steady_clock::now() >= end) return testing::AssertionFailure() << "never said " << what;
    std::this_thread::sleep_for(milliseconds(50));
  }
}

testing::AssertionResult said(const testsupport::speech_log& speech, child_process& program, const std::string& line,
                              milliseconds limit) {
  return said(speech, program, [&](const std::string& l) { return l == line; }, '"' + line + '"', limit);
}

}  // namespace e2e
