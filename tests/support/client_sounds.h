#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// The sound names the client's own code can ask its pack for, read from its
// sources: every plain name ("misc128.ogg"), every numbered family
// ("jump" + random(1, 4)), and every name a known place composes from the
// builder's catalogues (a floor type's steps, a wall's bump, a door's
// sounds). Names a server chooses (played from a message's field) are not
// here: a server brings its own.
struct client_sound_scan {
  std::set<std::string> names;
  // "file:line: text" of each line that plays a composed name no rule
  // here knows how to complete; a new one needs a rule.
  std::vector<std::string> unknown;
};

// Reads the client's sources under `source_root` (every folder but tests/
// and tools/).
client_sound_scan scan_client_sounds(const std::filesystem::path& source_root);

// The builder's catalogues, one name each.
std::vector<std::string> floor_types();
std::vector<std::string> wall_types();
std::vector<std::string> source_types();
std::vector<std::string> door_open_sounds();
std::vector<std::string> door_close_sounds();

}  // namespace testsupport
