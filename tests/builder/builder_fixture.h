#pragma once

// The builder as a player meets it. The text prompts of a form block the
// frame, so a player thread answers them: it waits until each expected
// prompt has been spoken, then types the answer and presses Enter (or
// presses Escape). Choosers and yes/no questions run the world update on
// every frame and are driven by the menus fixture's frame script.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/menus/menus_fixture.h"
#include "tests/support/temp_dirs.h"

namespace buildertest {

// One prompt and the player's answer to it.
struct answer {
  std::string prompt;
  std::string text;     // typed, then Enter
  bool escape = false;  // Escape instead
  // Runs on the player's thread once the prompt is heard, before the answer.
  std::function<void()> heard = nullptr;
};
answer escape_at(std::string prompt);

// Answers the prompts in order. If a prompt is not heard in time, or the
// form is still open 10 s after the last answer, it records the fault and
// presses Escape until finish() is called, so a test never hangs.
class form_player {
 public:
  form_player(const testsupport::speech_log& log, std::vector<answer> answers);
  ~form_player();
  form_player(const form_player&) = delete;
  form_player& operator=(const form_player&) = delete;

  // Stops the player; returns the faults seen ("" when none).
  std::string finish();

 private:
  void run(const testsupport::speech_log& log, std::size_t from);
  std::vector<answer> answers_;
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::string faults_;
  std::thread thread_;
};

}  // namespace buildertest

// A match with a sound pack holding the previews the tests listen for.
class builder_test : public menus_test {
 protected:
  builder_test();
  ~builder_test() override;

  // Runs the server message `message` (channel 0) through the dispatch
  // while the player gives `answers` to its prompts and the frame script
  // `frames` drives its menus. Returns the requests the server received.
  std::vector<std::string> run_message(const std::string& message, std::vector<buildertest::answer> answers,
                                       std::vector<menutest::frame> frames = {});

  // The file names of the sounds g.p holds now, in its order.
  static std::vector<std::string> pool_sounds();

  testsupport::temp_dir dir_{"kalvora-builder"};
};
