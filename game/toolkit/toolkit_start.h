#pragma once

// The window toolkit lives in a module of its own (libkalvora_toolkit.so,
// beside the game module), loaded on first need: its libraries take longer
// to load than the rest of a start together, and most runs never open one
// of its dialogs.

class wxApp;

// The module's file and the one function it offers.
inline constexpr const char* toolkit_module_file = "libkalvora_toolkit.so";
inline constexpr const char* toolkit_start_symbol = "kalvora_toolkit_start";

// Makes the toolkit's application object and starts the toolkit; nullptr
// (with the reason on stderr) when it cannot start.
extern "C" wxApp* kalvora_toolkit_start();
