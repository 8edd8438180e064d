#include "tests/e2e/program_folder.h"

#include <stdexcept>

#include "tests/e2e/desktop.h"
#include "tests/support/local_server.h"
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
                                        environment_with({{"KALVORA_SOUND_KEY", sound_key}}), milliseconds(150'000));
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

}  // namespace e2e
