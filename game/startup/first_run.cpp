#include "game/startup/first_run.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/speech/speech.h"
#include "engine/util/file_directories.h"
#include "engine/util/utf8.h"
#include "game/game_module.h"
#include "game/startup/preferences.h"
#include "globals/globals.h"
#include "net/frontend_screens.h"

namespace {

struct agreement {
  const char* file;
  const char* intro;
  const char* refuse_text;
  const char* accept_text;
  const char* accepted;
  const char* refused;
};

const agreement rules = {
    "rules.txt",
    "Welcome to Kalvora. The rules of the game are presented below. Read the rules and indicate "
    "whether you agree or disagree. At the bottom there is a button to accept or reject the rules.",
    "I have read and not accept the above rules.",
    "I have read and accept the above rules.",
    "You accepted the rules. Welcome to the game.",
    "Unfortunately, you cannot play the game because you do not accept the rules. Exiting the game...",
};

const agreement privacy_policy = {
    "privacy.txt",
    "Welcome to Kalvora. The privacy policy of the game is presented below. Please read the privacy "
    "policy and indicate whether you agree or disagree. At the bottom, there is a button to accept or "
    "reject the privacy policy.",
    "I have read and do not accept the privacy policy above.",
    "I have read and accept the privacy policy above.",
    "You accepted the privacy Welcome to the game.",
    "Unfortunately, you cannot play the game because you do not accept the privacy. Exiting the game...",
};

// The file's lines; CR LF, CR and LF each end a line, and a line end at the
// very end leaves a last, empty line. A missing, unreadable or non-UTF-8
// file is a failure: the flag stays 0 and the question comes back at the
// next start.
std::vector<std::string> text_lines(const std::string& path) {
  std::string text;
  std::string error;
  switch (read_file(path, text, &error, read_limit::text)) {
    case file_read::ok:
      break;
    case file_read::missing:
      throw std::runtime_error("cannot read " + path + ": no such file");
    case file_read::unreadable:
    case file_read::too_large:
      throw std::runtime_error("cannot read " + error);
  }
  if (!is_utf8(text)) throw std::runtime_error(path + " is not UTF-8 text");
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

void wait_ms(int ms) {
  if (g.delay) g.delay(ms);
}

// The chosen item's name; "" when the menu came back without a choice (it
// cannot be left with Escape, but an empty answer must never read as the
// last item, which is the accepting one).
std::string chosen_name(int chosen) { return chosen > 0 ? gm.m.get_item_name(chosen) : ""; }

// Runs one agreement menu: accepting stores the flag as 1, refusing stores
// it as 0 and ends the program.
void ask(const agreement& a, int& flag) {
  g.p.play_stationary("misc81.ogg", false);
  gm.m.reset(true);
  gm.m.click_sound = "";
  gm.m.enter_sound = "";
  gm.m.allow_escape = false;
  for (const auto& line : text_lines(a.file)) gm.m.add_item_tts(line, line, false);
  gm.m.add_item_tts(a.refuse_text, "noagree");
  gm.m.add_item_tts(a.accept_text, "agree");
  const std::string name = chosen_name(gm.m.run(a.intro, true));
  if (name == "agree") {
    speak(a.accepted);
    g.p.play_stationary("misc80.ogg", false);
    wait_ms(2000);
    flag = 1;
    writeprefs();
  }
  if (name == "noagree") {
    g.p.play_stationary("misc140.ogg", false);
    speak(a.refused);
    flag = 0;
    writeprefs();
    wait_ms(2000);
    first_run_exit()(0);
  }
}

}  // namespace

std::function<void(int)>& first_run_exit() {
  // Ends at once, as the launcher does: worker threads and objects that
  // live for the whole run are not torn down one by one.
  static std::function<void(int)> exit_program = [](int status) {
    std::fflush(nullptr);
    std::_Exit(status);
  };
  return exit_program;
}

void rulesmenu() { ask(rules, g.rules3); }
void privacymenu() { ask(privacy_policy, g.privacy); }

void readmeoffer() {
  gm.m.reset(true);
  gm.m.allow_escape = false;
  gm.m.add_item_tts("Yes, show me the readme, I want to read.", "yes");
  gm.m.add_item_tts("No, Thanks.", "no");
  const std::string name =
      chosen_name(gm.m.run("this is the first time you are playing this game, do you want to view the readme?", true));
  if (name == "yes") {
    speak("Readme file is opening...");
    g.tutorial = 1;
    writeprefs();
    readmemenu();
  }
  // The start-up opens the main menu once the first-run steps are over,
  // after either answer: opening it here as well would bring it back after
  // the player chose Exit.
  if (name == "no") {
    speak("Okay, well...");
    g.tutorial = 1;
    writeprefs();
  }
}

void first_run() {
  if (g.rules3 == 0) rulesmenu();
  writeprefs();
  if (g.privacy == 0) privacymenu();
  writeprefs();
  if (g.tutorial == 0) readmeoffer();
}
