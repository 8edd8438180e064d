#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "game/game_module.h"
#include "game/startup/first_run.h"
#include "globals/globals.h"
#include "tests/startup/startup_fixture.h"
#include "tests/support/speech_log.h"
#include "tests/support/wait_limit.h"

using namespace std::chrono_literals;

namespace {

struct program_ended {
  int status;
};

// One key and what the menu says when it takes it ("" for a key it takes
// in silence, such as Escape in a question that cannot be left).
struct press {
  SDL_Keycode key;
  std::string answer;
};

// Presses keys as a player does: each after the menu has answered the one
// before. A pump drains SDL's queue in a loop, so on a loaded machine a key
// pushed just after the queue emptied can still land in the same frame as
// the key before it, and the menu then handles the two in its own order
// (Up before End): waiting for the spoken answer rules that out. Silent
// keys are only waited on until taken; the tests place them where sharing a
// frame changes nothing. A key left unanswered, or a menu still waiting once
// the keys are spent, fails the test with what was spoken, and Escape is
// pressed until the code returns; a question that cannot be left ends the
// program instead of hanging it.
class key_driver {
 public:
  key_driver(const testsupport::speech_log& speech, std::vector<press> presses)
      : speech_(speech), thread_([this, presses = std::move(presses)] { drive(presses); }) {}
  ~key_driver() {
    stop_ = true;
    thread_.join();
  }

 private:
  void drive(const std::vector<press>& presses) {
    // The first key goes to the menu, not to whatever runs before it.
    if (!wait_for([this] { return !speech_.lines().empty(); })) return give_up("no menu spoke");
    for (const press& p : presses) {
      const std::size_t before = speech_.lines().size();
      testsupport::push_key(p.key);
      if (!wait_for(queue_empty)) return;
      if (p.answer.empty()) {
        std::this_thread::sleep_for(20ms);
        continue;
      }
      if (!wait_for([&] { return spoken_since(before, p.answer); }))
        return give_up("key " + std::string(SDL_GetKeyName(p.key)) + " not answered with \"" + p.answer + "\"");
    }
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (!stop_ && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    if (!stop_) give_up("still waiting for a key after the last one");
  }

  // Waits until `done` holds or the test ends; false when it ended first.
  template <typename Condition>
  bool wait_for(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }
  static bool queue_empty() {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0;
  }
  // A line spoken after the first `before` lines starts with `text` (the
  // menu may add where the entry stands).
  bool spoken_since(std::size_t before, const std::string& text) const {
    const auto lines = speech_.lines();
    for (std::size_t i = before; i < lines.size(); ++i)
      if (lines[i].starts_with(text)) return true;
    return false;
  }
  void give_up(const std::string& why) {
    if (stop_) return;
    std::string spoken;
    for (const auto& line : speech_.lines()) spoken += "\n  " + line;
    ADD_FAILURE() << why << "; spoken so far:" << spoken;
    const auto deadline = std::chrono::steady_clock::now() + testsupport::scaled(10s);
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
      testsupport::push_key(SDLK_ESCAPE);
      std::this_thread::sleep_for(100ms);
    }
    if (stop_) return;
    std::fprintf(stderr, "the code under test did not return; ending the test program\n");
    std::fflush(nullptr);
    std::_Exit(1);
  }

  const testsupport::speech_log& speech_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

const std::string rules_intro =
    "Welcome to Kalvora. The rules of the game are presented below. Read the rules and indicate whether you "
    "agree or disagree. At the bottom there is a button to accept or reject the rules.";
const std::string privacy_intro =
    "Welcome to Kalvora. The privacy policy of the game is presented below. Please read the privacy policy and "
    "indicate whether you agree or disagree. At the bottom, there is a button to accept or reject the privacy "
    "policy.";
const std::string readme_intro =
    "this is the first time you are playing this game, do you want to view the readme?";
const std::string rules_accepted = "You accepted the rules. Welcome to the game.";
const std::string privacy_accepted = "You accepted the privacy Welcome to the game.";
const std::string rules_refused =
    "Unfortunately, you cannot play the game because you do not accept the rules. Exiting the game...";
const std::string privacy_refused =
    "Unfortunately, you cannot play the game because you do not accept the privacy. Exiting the game...";
// The answers of the two questions, as their entries are spoken.
const std::string rules_yes = "I have read and accept the above rules.";
const std::string rules_no = "I have read and not accept the above rules.";
const std::string privacy_yes = "I have read and accept the privacy policy above.";
const std::string privacy_no = "I have read and do not accept the privacy policy above.";

class first_run_test : public startup_test {
 protected:
  first_run_test() {
    first_run_exit() = [](int status) { throw program_ended{status}; };
    testsupport::write_file(program_.path() / "rules.txt", "Rule one\r\nRule two\rRule three\n");
    testsupport::write_file(program_.path() / "privacy.txt", "We keep your name.\nNothing else.");
    testsupport::write_file(program_.path() / "readme.txt", "Read me first.\n");
    open_test_pack(pack_.path(), {"misc80.ogg", "misc81.ogg", "misc140.ogg"});
  }

  // The flags as the settings file holds them.
  nlohmann::json stored(const std::string& key) const {
    const auto file =
        nlohmann::json::parse(testsupport::read_file(settings_folder() / "settings.dat"), nullptr, false);
    return file.is_object() && file.contains(key) ? file[key] : nlohmann::json();
  }
  bool said(const std::string& text) const {
    const auto lines = speech_.lines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  // Position of `text` among the spoken lines (-1: not spoken).
  long spoken_at(const std::string& text) const {
    const auto lines = speech_.lines();
    const auto it = std::find(lines.begin(), lines.end(), text);
    return it == lines.end() ? -1 : it - lines.begin();
  }

  testsupport::sdl_session sdl_;
  testsupport::temp_dir pack_;
};

}  // namespace

// Escape cannot leave the questions; the player accepts both and reads the
// readme.
TEST_F(first_run_test, accepting_everything_stores_each_flag_and_opens_the_readme) {
  {
    key_driver keys(speech_, {{SDLK_ESCAPE, ""},
                              {SDLK_END, rules_yes},
                              {SDLK_RETURN, rules_accepted},
                              {SDLK_ESCAPE, ""},
                              {SDLK_END, privacy_yes},
                              {SDLK_RETURN, readme_intro},
                              {SDLK_RETURN, "Read me first."},
                              {SDLK_ESCAPE, ""}});
    first_run();
  }
  EXPECT_EQ(g.rules3, 1);
  EXPECT_EQ(g.privacy, 1);
  EXPECT_EQ(g.tutorial, 1);
  EXPECT_EQ(stored("rules3"), 1);
  EXPECT_EQ(stored("privacy"), 1);
  EXPECT_EQ(stored("tutorial"), 1);

  EXPECT_LT(spoken_at(rules_intro), spoken_at(rules_accepted));
  EXPECT_LT(spoken_at(rules_accepted), spoken_at(privacy_intro));
  EXPECT_LT(spoken_at(privacy_intro), spoken_at(privacy_accepted));
  EXPECT_LT(spoken_at(privacy_accepted), spoken_at(readme_intro));
  EXPECT_LT(spoken_at(readme_intro), spoken_at("Readme file is opening..."));
  EXPECT_LT(spoken_at("Readme file is opening..."), spoken_at("Read me first."));
  EXPECT_EQ(waits_, (std::vector<int>{2000, 2000}));
  EXPECT_EQ(playing_on_main_pool(),
            (std::vector<std::string>{"misc81.ogg", "misc80.ogg", "misc81.ogg", "misc80.ogg"}));
}

// Refusing the rules stores the refusal, says why and ends the program with
// status 0; the privacy question never comes.
TEST_F(first_run_test, refusing_the_rules_ends_the_program_after_storing_the_flag) {
  key_driver keys(speech_, {{SDLK_END, rules_yes}, {SDLK_UP, rules_no}, {SDLK_RETURN, rules_refused}});
  try {
    first_run();
    FAIL() << "the program did not end";
  } catch (const program_ended& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(g.rules3, 0);
  EXPECT_EQ(stored("rules3"), 0);
  EXPECT_TRUE(said(rules_refused));
  EXPECT_FALSE(said(privacy_intro));
  EXPECT_EQ(waits_, (std::vector<int>{2000}));
  EXPECT_EQ(playing_on_main_pool(), (std::vector<std::string>{"misc81.ogg", "misc140.ogg"}));
}

TEST_F(first_run_test, accepted_rules_leave_only_the_privacy_question) {
  g.rules3 = 1;
  g.tutorial = 1;
  key_driver keys(speech_, {{SDLK_END, privacy_yes}, {SDLK_UP, privacy_no}, {SDLK_RETURN, privacy_refused}});
  EXPECT_THROW(first_run(), program_ended);
  EXPECT_FALSE(said(rules_intro));
  EXPECT_TRUE(said(privacy_refused));
  EXPECT_EQ(stored("privacy"), 0);
  EXPECT_EQ(stored("rules3"), 1);
}

// "No" to the readme ends the first-run steps: the start-up opens the main
// menu after them, once.
TEST_F(first_run_test, declining_the_readme_ends_the_first_run_steps) {
  g.rules3 = 1;
  g.privacy = 1;
  {
    key_driver keys(speech_, {{SDLK_DOWN, "No, Thanks."}, {SDLK_RETURN, "Okay, well..."}});
    first_run();
  }
  EXPECT_TRUE(said("Okay, well..."));
  EXPECT_FALSE(said("Main menu"));
  EXPECT_FALSE(said("Readme file is opening..."));
  EXPECT_EQ(stored("tutorial"), 1);
}

// Any flag but 0 counts as done: no question, the settings are still
// written.
TEST_F(first_run_test, flags_other_than_zero_ask_nothing) {
  g.rules3 = 2;
  g.privacy = 1;
  g.tutorial = 2;
  first_run();
  EXPECT_TRUE(speech_.lines().empty());
  EXPECT_EQ(stored("rules3"), 2);
  EXPECT_TRUE(playing_on_main_pool().empty());
}

// Every line of the text is read out and cannot be chosen (CR LF, CR and LF
// all end a line); the two answers follow.
TEST_F(first_run_test, text_lines_precede_the_two_answers) {
  {
    key_driver keys(speech_, {{SDLK_RETURN, ""},
                              {SDLK_DOWN, "Rule two"},
                              {SDLK_RETURN, ""},
                              {SDLK_END, rules_yes},
                              {SDLK_RETURN, rules_accepted}});
    rulesmenu();
  }
  std::vector<std::pair<std::string, bool>> items;
  for (const auto& item : gm.m.items) items.emplace_back(item.name, item.enabled);
  EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{{"Rule one", false},
                                                             {"Rule two", false},
                                                             {"Rule three", false},
                                                             {"noagree", true},
                                                             {"agree", true}}));
  EXPECT_EQ(g.rules3, 1);
}

// A missing or damaged text is a failure: the flag stays 0, so the question
// comes back at the next start.
TEST_F(first_run_test, missing_or_damaged_text_fails_and_keeps_the_flag) {
  std::filesystem::remove(program_.path() / "rules.txt");
  EXPECT_THROW(rulesmenu(), std::runtime_error);
  testsupport::write_file(program_.path() / "rules.txt", "Rule \xff\xfe one\n");
  EXPECT_THROW(rulesmenu(), std::runtime_error);
  EXPECT_EQ(g.rules3, 0);
}
