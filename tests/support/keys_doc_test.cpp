// The players' key reference (docs/keys.md) against the handler table of
// the match's frame: every key a handler reads is written down on a row of
// that handler, and every handler the page names is in the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dirs.h"

namespace {

namespace fs = std::filesystem;

const fs::path source_root = KALVORA_SOURCE_DIR;

// How the page writes each key a handler can read.
const std::map<std::string, std::string> key_names = {
    {"SDLK_UP", "Up"}, {"SDLK_DOWN", "Down"}, {"SDLK_LEFT", "Left"}, {"SDLK_RIGHT", "Right"},
    {"SDLK_SPACE", "Space"}, {"SDLK_ESCAPE", "Escape"}, {"SDLK_RETURN", "Enter"}, {"SDLK_KP_ENTER", "Keypad Enter"},
    {"SDLK_TAB", "Tab"}, {"SDLK_BACKSPACE", "Backspace"}, {"SDLK_DELETE", "Delete"}, {"SDLK_HOME", "Home"},
    {"SDLK_END", "End"}, {"SDLK_LCTRL", "Left Ctrl"}, {"SDLK_RCTRL", "Right Ctrl"}, {"SDLK_RALT", "Right Alt"},
    {"SDLK_EQUALS", "Equals"}, {"SDL_SCANCODE_EQUALS", "Equals"}, {"SDLK_SLASH", "Slash"},
    {"SDL_SCANCODE_SLASH", "Slash"}, {"SDL_SCANCODE_BACKSLASH", "Backslash"}, {"SDL_SCANCODE_APOSTROPHE", "Apostrophe"},
    {"SDL_SCANCODE_COMMA", "Comma"}, {"SDL_SCANCODE_PERIOD", "Period"}, {"SDL_SCANCODE_LEFTBRACKET", "Left bracket"},
    {"SDL_SCANCODE_RIGHTBRACKET", "Right bracket"}, {"SDLK_BACKQUOTE", "Backquote"}, {"SDL_SCANCODE_GRAVE", "Backquote"},
    {"SDL_SCANCODE_I", "I"},
};

// SDLK_a .. SDLK_z, SDLK_0 .. SDLK_9 and SDLK_F1 .. SDLK_F12 are written as
// the key's own letter, digit or name.
std::string key_name(const std::string& token) {
  if (auto found = key_names.find(token); found != key_names.end()) return found->second;
  static const std::regex plain("SDLK_([a-z0-9]|F[0-9]+)");
  std::smatch m;
  if (!std::regex_match(token, m, plain)) return "";
  std::string name = m[1].str();
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

std::vector<std::string> table_handlers(const std::string& loop_source) {
  const std::size_t start = loop_source.find("frame_handlers[] = {");
  const std::size_t end = loop_source.find("};", start);
  std::vector<std::string> out;
  if (start == std::string::npos || end == std::string::npos) return out;
  const std::string table = loop_source.substr(start, end - start);
  static const std::regex entry(R"(\n\s*(\w+),)");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), entry); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str());
  return out;
}

// The keys each handler of the game's code reads in its own body.
std::map<std::string, std::set<std::string>> keys_read_by_handlers() {
  std::map<std::string, std::set<std::string>> out;
  static const std::regex start(R"(^frame_step (\w+)\([^)]*\) \{$)");
  static const std::regex key(R"(SDLK_\w+|SDL_SCANCODE_\w+)");
  for (const auto& entry : fs::recursive_directory_iterator(source_root / "game")) {
    if (entry.path().extension() != ".cpp") continue;
    std::istringstream lines(testsupport::read_file(entry.path()));
    std::string handler;
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_match(line, m, start)) {
        handler = m[1].str();
        out[handler];
      } else if (line == "}") {
        handler.clear();
      } else if (!handler.empty()) {
        for (auto it = std::sregex_iterator(line.begin(), line.end(), key); it != std::sregex_iterator(); ++it)
          out[handler].insert(it->str());
      }
    }
  }
  return out;
}

// The page's rows: for each handler named in a row's last cell, the keys
// written (in backticks, a combination split at "+") in its first two cells.
std::map<std::string, std::set<std::string>> keys_on_page(const std::string& page) {
  std::map<std::string, std::set<std::string>> out;
  static const std::regex quoted("`([^`]+)`");
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("| ")) continue;
    std::vector<std::string> cells;
    std::istringstream parts(line.substr(1));
    for (std::string cell; std::getline(parts, cell, '|');) cells.push_back(cell);
    if (cells.size() < 3) continue;
    // A key is named where it is pressed (the first cell) or where the
    // description says it stops the row's action ("not while `G` is held").
    std::set<std::string> keys;
    for (const std::string& cell : {cells[0], cells[1]}) {
      for (auto it = std::sregex_iterator(cell.begin(), cell.end(), quoted); it != std::sregex_iterator(); ++it) {
        std::istringstream combination((*it)[1].str());
        for (std::string part; std::getline(combination, part, '+');) keys.insert(part);
      }
    }
    const std::string& named = cells[cells.size() - 1];
    for (auto it = std::sregex_iterator(named.begin(), named.end(), quoted); it != std::sregex_iterator(); ++it)
      out[(*it)[1].str()].insert(keys.begin(), keys.end());
  }
  return out;
}

TEST(keys_doc, every_key_of_the_handler_table_is_written_down) {
  const std::vector<std::string> handlers = table_handlers(testsupport::read_file(source_root / "game/controls/kalvoraloop.cpp"));
  ASSERT_GT(handlers.size(), 50u) << "the handler table was not found";
  const auto read = keys_read_by_handlers();
  const auto page = keys_on_page(testsupport::read_file(source_root / "docs/keys.md"));
  const std::set<std::string> in_table(handlers.begin(), handlers.end());
  for (const std::string& handler : handlers) {
    const auto body = read.find(handler);
    if (body == read.end() || body->second.empty()) continue;
    const auto row = page.find(handler);
    if (row == page.end()) {
      ADD_FAILURE() << "docs/keys.md has no row for " << handler;
      continue;
    }
    for (const std::string& token : body->second) {
      const std::string name = key_name(token);
      EXPECT_FALSE(name.empty()) << "no written name for " << token << " (" << handler << ")";
      EXPECT_TRUE(row->second.contains(name)) << "docs/keys.md lacks `" << name << "` for " << handler;
    }
  }
  for (const auto& [handler, keys] : page)
    EXPECT_TRUE(in_table.contains(handler)) << "docs/keys.md names " << handler << ", which the table does not hold";
}

// What scripts/run writes as the readme the client offers at the first
// start: the commands of its readme block, run in the source folder.
std::string readme_of_the_first_start() {
  const std::string script = testsupport::read_file(source_root / "scripts/run");
  const std::size_t start = script.find("\n{\n");
  const std::size_t end = script.find("\n} >\"$folder/readme.txt\"", start);
  if (start == std::string::npos || end == std::string::npos) return "";
  const std::string block = script.substr(start + 3, end - start - 3);
  testsupport::temp_dir dir;
  testsupport::write_file(dir.path() / "block", block);
  const std::string command =
      "cd '" + source_root.string() + "' && bash -euo pipefail '" + (dir.path() / "block").string() + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (pclose(pipe) != 0) return "";
  }
  return out;
}


// The readme is read out a line at a time: no table marks, code marks,
// header rules or handler names reach the player, and every key row of
// the page is one line of it.
TEST(keys_doc, the_readme_of_the_first_start_is_plain_lines) {
  const std::string readme = readme_of_the_first_start();
  ASSERT_FALSE(readme.empty()) << "scripts/run wrote no readme";
  const std::vector<std::string> handlers =
      table_handlers(testsupport::read_file(source_root / "game/controls/kalvoraloop.cpp"));
  ASSERT_GT(handlers.size(), 50u);
  std::istringstream lines(readme);
  std::set<std::string> read;
  for (std::string line; std::getline(lines, line);) {
    read.insert(line);
    for (const char* mark : {"|", "`", "---", "#", "<!--", "-->", "**"})
      EXPECT_EQ(line.find(mark), std::string::npos) << "\"" << mark << "\" read out in: " << line;
    for (const std::string& handler : handlers)
      EXPECT_EQ(line.find(handler), std::string::npos) << "the handler " << handler << " read out in: " << line;
  }
  EXPECT_TRUE(read.contains("E (quick turns off): who is near."));
  EXPECT_TRUE(read.contains("Equals (builders and admins): the command line."));
  EXPECT_TRUE(read.contains("Up, Down: the previous or next entry."));
  // Each key row of the page is a line of the readme.
  std::istringstream page(testsupport::read_file(source_root / "docs/keys.md"));
  int rows = 0;
  for (std::string line; std::getline(page, line);)
    if (line.starts_with("| `") || line.starts_with("| the ")) ++rows;
  int key_lines = 0;
  for (const std::string& line : read)
    if (line.find("): ") != std::string::npos || line.find(": ") != std::string::npos) ++key_lines;
  EXPECT_GE(key_lines, rows);
}

}  // namespace
