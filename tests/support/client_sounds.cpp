/*
 * Scans the client's C++ sources as text and collects the sound file names their code can ask for.
 * The folder walk hands over one line at a time; whole literals go straight into the scan's set of
 * names, while a name joined from pieces is looked up in a table of regular expressions. A table
 * entry that matches turns the line into concrete names, mostly by adding endings to the entries
 * of the game's own catalogues, which are built on first use. A joined name that nothing
 * recognises is reported with its file and line instead of being dropped.
 */
#include "tests/support/client_sounds.h"

#include <fstream>
#include <functional>
#include <regex>

#include "game/startup/catalogues.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// A line end closes a line and opens none after it: "a\nb\n" gives "a" and "b", and empty text
// gives nothing. A blank line in the middle comes out as an empty string.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// The static's initialiser runs build_catalogues() once per process, however many callers come.
// The other catalogue readers call this for that effect alone and ignore the tile list it returns.
const std::string& built_catalogues() {
  static const bool built = [] {
    build_catalogues();
    return true;
  }();
  (void)built;
  return tiletypes;
}

// A tile is a wall when its name starts with "wall"; whatever else the list holds counts as floor,
// so the two calls split it with no overlap.
std::vector<std::string> tiles_where(bool walls) {
  std::vector<std::string> out;
  for (const std::string& name : lines_of(built_catalogues()))
    if (name.starts_with("wall") == walls) out.push_back(name);
  return out;
}

using names_out = std::set<std::string>&;

void each_with(const std::vector<std::string>& stems, const std::string& suffix, names_out out) {
  for (const std::string& stem : stems) out.insert(stem + suffix);
}

// Both ends are included: "jump", 1, 4 gives jump1.ogg to jump4.ogg.
void numbered(const std::string& stem, int first, int last, const std::string& suffix, names_out out) {
  for (int i = first; i <= last; ++i) out.insert(stem + std::to_string(i) + suffix);
}

void every_tile(names_out out) {
  each_with(floor_types(), ".ogg", out);
  each_with(wall_types(), ".ogg", out);
}

// A place that composes a name, as its line reads, and the names it can
// make. Places whose name comes from a server's message make none.
struct composing_place {
  // Compared with the end of the path relative to the source root, so an entry may carry a folder,
  // as "netmsg/chat.cpp" does.
  const char* file_ends;  // "" for any file
  std::regex line;
  std::function<void(const std::smatch&, names_out)> names;
};

// Kept static because scan_line() walks the table for many lines and compiling the expressions is
// slow. The catalogues are read only when an entry's function runs, so making the table does not
// build them.
const std::vector<composing_place>& composing_places() {
  static const std::vector<composing_place> places = [] {
    std::vector<composing_place> p;
    // Adds no names, yet a match still marks the line as known and keeps it out of the unknown
    // list.
    const auto none = [](const std::smatch&, names_out) {};
    // A floor's steps (five of them), and its landing and falling sounds.
    p.push_back({"", std::regex(R"((\*name|surface) \+ "step" \+ std::to_string\()"),
                 [](const std::smatch&, names_out out) {
                   for (const std::string& floor : floor_types()) numbered(floor + "step", 1, 5, ".ogg", out);
                 }});
    // The second group is the ending, so surface + "land.ogg" adds each floor's name followed by
    // land.ogg. The backslash before the last quote keeps the raw string from ending at the
    // bracket; the expression still matches a plain quote.
    p.push_back({"", std::regex(R"((\*name|floor|surface) \+ "([a-z]+\.ogg)\")"),
                 [](const std::smatch& m, names_out out) { each_with(floor_types(), m[2].str(), out); }});
    // A tile's own sound: a wall bumped into, a tile the sonar finds.
    p.push_back({"", std::regex(R"((\*name|tile|std::string\(ahead\)|std::string\(surface\)) \+ "\.ogg\")"),
                 [](const std::smatch&, names_out out) { every_tile(out); }});
    p.push_back({"door_reverb_builders.cpp", std::regex(R"(\bopen \+ "\.ogg")"),
                 [](const std::smatch&, names_out out) { each_with(door_open_sounds(), ".ogg", out); }});
    p.push_back({"door_reverb_builders.cpp", std::regex(R"(\bclose \+ "\.ogg")"),
                 [](const std::smatch&, names_out out) { each_with(door_close_sounds(), ".ogg", out); }});
    const auto sources = [](const std::smatch&, names_out out) { each_with(source_types(), ".ogg", out); };
    p.push_back({"sound_source_builders.cpp", std::regex(R"(\bsound \+ "\.ogg")"), sources});
    p.push_back({"sound_choosers.cpp", std::regex(R"(\bname \+ "\.ogg")"), sources});
    // The turn of a gun: one of ten, drawn the line before.
    p.push_back({"upkeep.cpp", std::regex(R"("weaponturn" \+ std::to_string\(r\))"),
                 [](const std::smatch&, names_out out) { numbered("weaponturn", 1, 10, ".ogg", out); }});
    p.push_back({"movement_sounds.cpp", std::regex(R"("jump" \+ std::to_string\(jump_variant\(\)\))"),
                 [](const std::smatch&, names_out out) { numbered("jump", 1, 4, ".ogg", out); }});
    // Named by the server's message.
    p.push_back({"vehicles.cpp", std::regex(R"(msg\.field\(1\) \+ "\.ogg")"), none});
    p.push_back({"netmsg/chat.cpp", std::regex(R"(sound_name \+ "\.ogg")"), none});
    p.push_back({"positional_sound.cpp", std::regex(R"(\bname \+ "\.ogg")"), none});
    p.push_back({"moving_sounds.cpp", std::regex(R"(\bsound \+ "\.ogg")"), none});
    return p;
  }();
  return places;
}

// At least one character must stand before the dot, so a bare ".ogg" ending is not taken for a
// name.
const std::regex plain_name(R"re("([A-Za-z0-9_]+\.(ogg|wav))")re");
// The groups are stem, first number, last number and ending: "hit" with random(1, 3) stands for
// hit1.ogg, hit2.ogg and hit3.ogg.
const std::regex random_family(R"re("([a-z]+)" \+ std::to_string\(kalvora::random\(([0-9]+), ([0-9]+)\)\) \+ "(\.ogg)")re");
// A literal joined to something else to make a sound's name.
const std::regex composed(R"re(\+ *"[A-Za-z0-9_]*\.(ogg|wav)"|"[A-Za-z0-9_]*" *\+ *std::to_string)re");

// Tells an ending from a whole name: in surface + "land.ogg" the last character before the quote,
// spaces aside, is a plus, so land.ogg is no file of its own.
bool joined_before(const std::string& line, std::size_t quote) {
  std::size_t i = quote;
  while (i > 0 && line[i - 1] == ' ') --i;
  return i > 0 && line[i - 1] == '+';
}

void scan_line(const std::string& file, int number, const std::string& line, client_sound_scan& scan) {
  const std::size_t code = line.find_first_not_of(" \t");
  if (code == std::string::npos || line.compare(code, 2, "//") == 0 || line[code] == '*') return;
  // A cheap search that spares most lines the regular expressions below. It also means a joined
  // name can only be reported as unknown from a line that holds the extension and its closing
  // quote.
  if (line.find(".ogg\"") == std::string::npos && line.find(".wav\"") == std::string::npos) return;

  for (auto it = std::sregex_iterator(line.begin(), line.end(), plain_name); it != std::sregex_iterator(); ++it)
    if (!joined_before(line, static_cast<std::size_t>(it->position(0)))) scan.names.insert((*it)[1].str());

  bool known = false;
  std::smatch m;
  // ("name" + random(a, b) + ".ogg"; one joined to a name before it is a
  // composing place's.)
  if (std::regex_search(line, m, random_family) && !joined_before(line, static_cast<std::size_t>(m.position(0)))) {
    numbered(m[1].str(), std::stoi(m[2].str()), std::stoi(m[3].str()), m[4].str(), scan.names);
    known = true;
  }
  // There is no break after a match: one line may fit several entries, and the set merges names
  // that come twice.
  for (const composing_place& place : composing_places()) {
    if (!file.ends_with(place.file_ends) || !std::regex_search(line, m, place.line)) continue;
    place.names(m, scan.names);
    known = true;
  }
  if (!known && std::regex_search(line, composed)) scan.unknown.push_back(file + ":" + std::to_string(number) + ": " + line);
}

}  // namespace

std::vector<std::string> floor_types() { return tiles_where(false); }
std::vector<std::string> wall_types() { return tiles_where(true); }
std::vector<std::string> source_types() {
  // Must come before srctypes is read, since the call is what fills the catalogues.
  built_catalogues();
  return lines_of(srctypes);
}
std::vector<std::string> door_open_sounds() {
  built_catalogues();
  return lines_of(dooropen);
}
std::vector<std::string> door_close_sounds() {
  built_catalogues();
  return lines_of(doorclose);
}

client_sound_scan scan_client_sounds(const fs::path& source_root) {
  client_sound_scan scan;
  for (const auto& top : fs::directory_iterator(source_root)) {
    const std::string folder = top.path().filename().string();
    // These names are skipped only directly under the root; a folder called "tests" further down
    // is still read. Files lying in the root itself are passed over too.
    if (!top.is_directory() || folder.starts_with(".") || folder.starts_with("build") || folder == "tests" ||
        folder == "tools")
      continue;
    for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      std::ifstream in(entry.path());
      // The generic form has forward slashes on any platform, which the table's "netmsg/chat.cpp"
      // relies on.
      const std::string file = fs::relative(entry.path(), source_root).generic_string();
      int number = 0;
      for (std::string line; std::getline(in, line);) scan_line(file, ++number, line, scan);
    }
  }
  return scan;
}

}  // namespace testsupport
