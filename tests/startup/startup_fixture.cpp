#include "tests/startup/startup_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/sound/audio.h"
#include "game/game_module.h"
#include "globals/globals.h"
#include "tests/support/sound_fixture.h"

const char* const test_sound_key = "a test pack key: letters, digits 0123 and punctuation!?";

startup_test::startup_test() {
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("KALVORA_LANG_KEY", "language key of the tests", 1);
  unsetenv("KALVORA_WEB");
  // Each test starts from the start values, the game module's own too: a
  // test that plays the packaged program must not make the next one refuse
  // to start beside another copy.
  reset_game_module();
  reset_globals();
  build_globals();
  g.delay = [this](int ms) { waits_.push_back(ms); };
  g.writeprefs = [] {};
}

void open_test_pack(const std::filesystem::path& folder, const std::vector<std::string>& names, double seconds) {
  const auto sounds = folder / "sounds";
  std::filesystem::create_directories(sounds);
  testsupport::write_sound_folder(sounds, names, seconds);
  const auto pack = folder / "sounds.dat";
  setenv("KALVORA_SOUND_KEY", test_sound_key, 1);
  const pid_t pid = fork();
  if (pid == 0) {
    execl(SOUNDPACK_PROGRAM, SOUNDPACK_PROGRAM, sounds.c_str(), pack.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the sound packer failed");
  set_sound_storage(pack.string());
  if (!set_sound_decryption_key(test_sound_key)) throw std::runtime_error("the test pack does not open");
}

std::vector<std::string> playing_on_main_pool() {
  std::vector<std::string> names;
  for (const auto& item : g.p.items) names.push_back(item->filename);
  return names;
}

namespace {

// The tests leave the game's sound device open as the game would; closed
// before the program ends, OpenAL's own exit clean-up never races its
// mixing thread on a device still running.
class audio_closed_at_the_end : public testing::Environment {
 public:
  void TearDown() override { close_audio(); }
};

[[maybe_unused]] testing::Environment* const audio_closing =
    testing::AddGlobalTestEnvironment(new audio_closed_at_the_end);

}  // namespace
