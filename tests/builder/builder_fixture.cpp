/*
 * Plays a person at the keyboard for forms that block the calling thread. A second thread watches
 * the speech log for each expected prompt and pushes the keys that answer it, while the test's own
 * thread sits inside the dispatched message. The player must exist before the message is
 * dispatched, and finish() must follow it, since that sets the shared flag, joins the thread and
 * hands back the faults. The fixture around it supplies audio and a small encrypted sound pack in
 * a temporary folder.
 */
#include "tests/builder/builder_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "engine/sound/audio.h"
#include "engine/sound/sound_pack.h"
#include "game/netmsg/netloop.h"
#include "game/startup/catalogues.h"
#include "globals/globals.h"
#include "tests/support/sdl_input.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/wait_limit.h"

using namespace std::chrono_literals;

namespace buildertest {

answer escape_at(std::string prompt) { return answer{std::move(prompt), "", true}; }

form_player::form_player(const testsupport::speech_log& log, std::vector<answer> answers)
    : answers_(std::move(answers)) {
  // Read before the thread starts, so a prompt spoken right after construction is still found,
  // while lines from earlier in the test are skipped.
  const std::size_t from = log.lines().size();
  thread_ = std::thread([this, &log, from] { run(log, from); });
}

// Joins on an early exit too, because destroying a thread that is still joinable ends the program.
// A second finish() is harmless: the join is skipped.
form_player::~form_player() { finish(); }

std::string form_player::finish() {
  // Set before the join: the thread's last loop ends on this flag alone.
  finished_ = true;
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  return faults_;
}

void form_player::run(const testsupport::speech_log& log, std::size_t from) {
  auto fault = [this](const std::string& what) {
    std::lock_guard lock(mutex_);
    faults_ += what + "\n";
  };
  std::size_t cursor = from;
  bool stuck = false;
  for (const answer& a : answers_) {
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    bool heard = false;
    while (!heard && !finished_ && std::chrono::steady_clock::now() < deadline) {
      const auto lines = log.lines();
      for (std::size_t i = cursor; i < lines.size(); ++i) {
        if (lines[i] == a.prompt) {
          // Moving past the match means a prompt expected twice has to be spoken twice; one
          // utterance cannot serve two answers.
          cursor = i + 1;
          heard = true;
          break;
        }
      }
      if (!heard) std::this_thread::sleep_for(1ms);
    }
    if (!heard) {
      // Running out of time is a fault; being stopped by finish() during the wait is not.
      if (!finished_) fault("prompt not heard: " + a.prompt);
      stuck = true;
      break;
    }
    if (a.heard) a.heard();
    if (a.escape) {
      testsupport::push_key(SDLK_ESCAPE);
    } else {
      // An empty text sends Enter alone, which is how a test gives an empty entry.
      if (!a.text.empty()) testsupport::push_text(a.text);
      testsupport::push_key(SDLK_RETURN);
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (!finished_ && !stuck && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  if (!finished_ && !stuck) fault("still asking long after the last answer");
  // Not entered once finish() has been called, so a form that closed in time gets no stray Escape.
  while (!finished_) {
    testsupport::push_key(SDLK_ESCAPE);
    std::this_thread::sleep_for(100ms);
  }
}

}  // namespace buildertest

namespace {

constexpr const char* pack_key = "builder test key 0123 !?";

// The previews the tests listen for; everything else is missing from the
// pack, as a preview sound may be.
const std::vector<std::string> pack_sounds = {
    "appartmentstep1.ogg", "appartmentstep2.ogg", "appartmentstep3.ogg", "appartmentstep4.ogg",
    "appartmentstep5.ogg", "appartmentland.ogg",  "appartmenthardland.ogg", "wallair.ogg",
    "wallairland.ogg",     "airport.ogg",         "rain_forest.ogg",     "water_ambience2.ogg",
    "dooropen.ogg",        "dooropen3.ogg",       "doorclose.ogg"};

}  // namespace

builder_test::builder_test() {
  // The device may still be open from an earlier test, and is then reused.
  if (!audio_is_open() && !open_audio_loopback()) throw std::runtime_error("no loopback device");
  const auto written = testsupport::write_sound_folder(dir_.path() / "sounds", pack_sounds, 0.3);
  std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
  for (const auto& path : written) {
    std::ifstream in(path, std::ios::binary);
    files.emplace_back(path.filename().string(), std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
  }
  const auto pack = dir_.path() / "sounds.dat";
  write_sound_pack(pack.string(), files, pack_key);
  set_sound_storage(pack.string());
  // Has to follow the writing of the pack and use the same key, or the pack would not open.
  if (!set_sound_decryption_key(pack_key)) throw std::runtime_error("test pack does not open");
  build_catalogues();
  // Replaces the settings writer with an empty one, so nothing run in a test stores settings
  // through it.
  g.writeprefs = [] {};
}

builder_test::~builder_test() {
  // g outlives the fixture, so its sounds are dropped here, before the temporary folder with the
  // pack is removed by the member's own destructor.
  g.s.close();
  g.p.destroy_all();
}

std::vector<std::string> builder_test::run_message(const std::string& message,
                                                   std::vector<buildertest::answer> answers,
                                                   std::vector<menutest::frame> frames) {
  script(std::move(frames));
  netmessage msg;
  msg.channel = 0;
  msg.message = message;
  msg.fields = split_fields(message);
  {
    // The inner block bounds the player's life: its thread has ended before the requests are
    // collected.
    buildertest::form_player player(speech_, std::move(answers));
    dispatch_message(msg);
    const std::string faults = player.finish();
    EXPECT_EQ(faults, "") << message;
  }
  return sent();
}

std::vector<std::string> builder_test::pool_sounds() {
  std::vector<std::string> names;
  for (const auto& item : g.p.items) names.push_back(item->filename);
  return names;
}
