#pragma once

#include <optional>
#include <string>

// Values the game reads from one place. The directions are six distinct
// numbers (none of them -3, which the game uses for "no step yet").
namespace constants {

constexpr int Left = 0;
constexpr int Right = 1;
constexpr int Backward = 2;
constexpr int Forward = 3;
constexpr int Up = 4;
constexpr int Down = 5;

// The user's application-data folder: $XDG_CONFIG_HOME when it is set to an
// absolute path, else ~/.config (HOME, else the password database). It is
// looked up on every call, so a changed environment takes effect at once.
std::string DIRECTORY_APPDATA();

// Copied here from the settings by the game. soundcard: the chosen output
// device, no value for the default; the sound layer opens it when it first
// opens a device. Nothing in the engine acts on steam and cache yet.
extern std::optional<std::string> soundcard;
extern int steam;
extern int cache;

// Sound-name lists (one name per line, no ".ogg") for a door's looping and
// moving sound choosers. No such sounds ship, so neither list is defined
// and those choosers refuse to open until one is given here.
extern std::optional<std::string> doorsound;
extern std::optional<std::string> doormovingsnd;

}  // namespace constants

using constants::Backward;
using constants::DIRECTORY_APPDATA;
using constants::Down;
using constants::Forward;
using constants::Left;
using constants::Right;
using constants::Up;
