/*
 * Sets up the login client against local servers and plays the person at the keyboard. login_env
 * resets the globals, points the environment at its own servers, reloads the net module and puts
 * recorders in place of the delay, game and save callbacks. A scripted_player runs on a second
 * thread while the test sits in a call such as net::login(): the speech log brings it the client's
 * lines, and pushed SDL events carry its keys back.
 */
#include "tests/login/login_fixture.h"

#include <cstdlib>

#include "engine/sound/audio.h"
#include "engine/sound/sound_pack.h"
#include "globals/globals.h"
#include "net/login.h"
#include "tests/support/sound_fixture.h"

namespace logintest {

login_env::login_env() {
  reset_globals();  // each test starts from the start values
  build_globals();
  web.serve("/kalvora/ip.txt", "  127.0.0.1\n");
  setenv("KALVORA_WEB", web.base_url().c_str(), 1);
  setenv("KALVORA_PORT", std::to_string(server.port()).c_str(), 1);
  setenv("KALVORA_HANDSHAKE_TOKEN", token, 1);
  // load() takes the address and token from the environment, so it must follow the setenv calls.
  net::unload();
  net::load();
  g.name = "anna";
  g.password = "secret";
  g.savemail = "anna@example.org";
  // The callbacks capture this. A retry delay of 10000 ms is noted without being waited for.
  g.delay = [this](int ms) { delays.push_back(ms); };
  g.game = [this](bool) { ++games; };
  g.writeprefs = [this] { ++writes; };
}

// Runs before the members are destroyed, so the client lets go while the server still exists.
login_env::~login_env() { g.n.destroy(); }

// Only compid is read from g; the account is the constructor's, whatever a test puts in g later.
std::string login_env::login_request() const {
  return "login anna secret anna@example.org " + g.compid;
}

std::vector<std::string> login_env::sent() const {
  std::vector<std::string> out;
  for (const auto& p : server.packets()) {
    if (p.channel == 0) out.push_back(p.data);
  }
  return out;
}

bool open_login_sounds() {
  static const testsupport::temp_dir pack_dir;
  // Static, so the files are written on the first call only; later calls just open the pack again.
  static const bool made = [] {
    const std::vector<std::string> names = {"music.ogg", "success.ogg"};
    testsupport::write_sound_folder(pack_dir.path(), names);
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
    for (const std::string& name : names) {
      const std::string bytes = testsupport::read_file(pack_dir / name);
      files.emplace_back(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    write_sound_pack((pack_dir / "sounds.dat").string(), files, "login key");
    return true;
  }();
  return made && set_sound_storage((pack_dir / "sounds.dat").string()) && set_sound_decryption_key("login key");
}

void answer_login(testsupport::scripted_server& server, std::vector<std::string> replies) {
  server.on_receive([replies](testsupport::scripted_server& s, const testsupport::received_packet& p) {
    if (p.channel == 0 && p.data.rfind("login ", 0) == 0) {
      for (const auto& r : replies) s.send(0, r);
    }
  });
}

// thread_ is the last member declared, so the cursor and both flags are ready before the script
// starts.
scripted_player::scripted_player(const testsupport::speech_log& log, std::function<void(scripted_player&)> script)
    : log_(log), thread_([this, script] {
        script(*this);
        // A script that lost its way (a line never came) leaves the client
        // waiting on keys: Escape, pressed until the test is over, backs out
        // of every menu, prompt and message, so the test fails by its
        // assertions instead of hanging.
        if (!ok_)
          while (!stop_) {
            testsupport::push_key(SDLK_ESCAPE);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
      }) {}

scripted_player::~scripted_player() {
  // Must come before join(): it ends a pending hear() and the Escape loop.
  stop_ = true;
  thread_.join();
}

bool scripted_player::hear(const std::string& line, std::chrono::milliseconds limit) {
  return hear_if([&](const std::string& said) { return said == line; }, limit);
}

bool scripted_player::hear_entry(const std::string& prefix) {
  return hear_if([&](const std::string& said) { return said.rfind(prefix, 0) == 0; });
}

// Scans from cursor_ and moves it past the match, so skipped lines are gone: with A, B, C said,
// hearing B sets cursor_ to 2 and A can no longer be found. A timeout leaves the cursor alone and
// clears ok_ for good.
bool scripted_player::hear_if(const std::function<bool(const std::string&)>& match, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!stop_ && std::chrono::steady_clock::now() < deadline) {
    auto lines = log_.lines();
    for (std::size_t i = cursor_; i < lines.size(); ++i) {
      if (match(lines[i])) {
        cursor_ = i + 1;
        // Let the client reach the loop that reads the keys it asked for.
        std::this_thread::sleep_for(testsupport::scaled(std::chrono::milliseconds(30)));
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ok_ = false;
  return false;
}

void scripted_player::press(int key) { testsupport::push_key(key); }

void scripted_player::type(const std::string& text) {
  testsupport::push_text(text);
  // The prompt takes the text before the key that ends it.
  std::this_thread::sleep_for(testsupport::scaled(std::chrono::milliseconds(50)));
}

bool choose_settings_in_the_main_menu(scripted_player& me) {
  if (!me.hear("Main menu")) return false;
  // Waiting for each entry to be said keeps the presses in step with the menu.
  me.press(SDLK_END);
  if (!me.hear_entry("Exit")) return false;
  me.press(SDLK_UP);
  if (!me.hear_entry("Readme")) return false;
  me.press(SDLK_UP);
  if (!me.hear_entry("Settings")) return false;
  me.press(SDLK_RETURN);
  return true;
}

}  // namespace logintest
