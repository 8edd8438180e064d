// soundpack: packs a folder of sounds into an enciphered sound pack.
//
//   soundpack [--key KEY] FOLDER OUTPUT
//
// The key is the sound-pack key, taken from KALVORA_SOUND_KEY when --key is
// not given (prefer the variable: a command line is visible to other users
// of the machine). Every regular file directly in FOLDER is stored under its
// file name; names the game could not look up are refused.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/sound/sound_pack.h"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::fprintf(stderr, "usage: soundpack [--key KEY] FOLDER OUTPUT\n"
                       "the key defaults to the environment variable KALVORA_SOUND_KEY\n");
  return 2;
}

std::vector<unsigned char> read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string key;
  if (const char* env = std::getenv("KALVORA_SOUND_KEY")) key = env;
  if (args.size() == 4 && args[0] == "--key") {
    key = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2) return usage();
  if (key.empty()) {
    std::fprintf(stderr, "soundpack: no key: set KALVORA_SOUND_KEY or pass --key\n");
    return 2;
  }
  try {
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
    for (const auto& e : fs::directory_iterator(args[0])) {
      if (!e.is_regular_file()) continue;
      const std::string name = e.path().filename().string();
      if (!valid_sound_name(name)) throw std::runtime_error("not a usable sound name: " + name);
      files.emplace_back(name, read_whole(e.path()));
    }
    std::sort(files.begin(), files.end());
    write_sound_pack(args[1], files, key);
    std::printf("soundpack: %zu sounds written to %s\n", files.size(), args[1].c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soundpack: %s\n", e.what());
    return 1;
  }
}
