#include "net/frontend_screens.h"

#include <iostream>
#include <sstream>
#include <string>

#include "engine/speech/dlg.h"
#include "engine/speech/input.h"
#include "engine/util/file_directories.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "menu/frontend_menu.h"
#include "menu/settings_menu.h"
#include "net/login.h"

namespace {

// Each screen has its own menu object: the screens open one another, and a
// login or an account creation started from one of them uses the login
// module's object.
// The focus starts on the entry named `focus` (the one chosen before, so
// that coming back from it finds the player where they were), else first.
std::string choose(frontend::menu& screen, const std::string& intro,
                   std::initializer_list<std::pair<std::string, const char*>> items, const std::string& focus = "") {
  screen.reset(true);
  frontend::setupmenu(true);
  int start = 0;
  for (const auto& [text, name] : items) {
    if (name == focus) start = static_cast<int>(screen.items.size());
    screen.add_item_tts(text, name);
  }
  int chosen = screen.run(intro, true, start);
  return chosen > 0 ? screen.get_item_name(chosen) : "";
}

void save_settings() {
  if (g.writeprefs) g.writeprefs();
}

// Asks for a new value of an account field; an empty answer keeps the old
// one. A blank would split the login request into other fields, so an
// answer with one is refused, as account creation refuses it.
void edit(std::string& field, const std::string& prompt, bool secret, const char* blank_refused) {
  std::string value = get_input(prompt, secret ? "" : field, secret);
  if (value.empty()) return;
  if (value.find(' ') != std::string::npos) {
    dlg(blank_refused);
    return;
  }
  field = value;
  save_settings();
}

}  // namespace

void mainmenu() {
  frontend::menu screen;
  std::string choice;
  while (true) {
    choice = choose(screen, "Main menu",
                    {{"Log in", "login"},
                     {"Create an account", "create"},
                     {"Account settings", "settings"},
                     {"Settings", "options"},
                     {"Readme", "readme"},
                     {"Exit", "exit"}},
                    choice);
    if (choice == "login") {
      net::login();
    } else if (choice == "create") {
      net::create();
    } else if (choice == "settings") {
      login_settings();
    } else if (choice == "options") {
      frontend::option();
    } else if (choice == "readme") {
      readmemenu();
    } else {
      return;
    }
  }
}

void login_settings() {
  frontend::menu screen;
  while (true) {
    std::string choice = choose(screen, "Account settings",
                                {{"User name: " + g.name, "name"},
                                 {g.password.empty() ? "Password: not set" : "Password: set", "password"},
                                 {"E-mail: " + g.savemail, "mail"},
                                 {"Log in", "login"},
                                 {"Back", "back"}});
    if (choice == "name") {
      edit(g.name, "Enter your user name.", false, "Username cannot contain spaces.");
    } else if (choice == "password") {
      edit(g.password, "Enter your password.", true, "Password cannot contain spaces.");
    } else if (choice == "mail") {
      edit(g.savemail, "Enter your e-mail address.", false, "Email cannot contain spaces.");
    } else if (choice == "login") {
      // Whatever was waiting (a refused login, a left match) is left behind.
      throw unwind_to_login{};
    } else {
      return;
    }
  }
}

void readmemenu() {
  std::string text;
  std::string error;
  const file_read found = read_file("readme.txt", text, &error, read_limit::text);
  if (found != file_read::ok) {
    if (found != file_read::missing) std::cerr << "readme: cannot read " << error << "\n";
    dlg("The readme file could not be found.");
    return;
  }
  std::istringstream file(text);
  frontend::menu screen;
  screen.reset(true);
  frontend::setupmenu();
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) screen.add_item_tts(line, "line");
  }
  // Enter on a line is no way out: only Escape closes the readme.
  int chosen = screen.run("Readme. Use the arrow keys to read, escape to close.");
  while (chosen > 0) chosen = screen.run("", true, chosen - 1);
}
