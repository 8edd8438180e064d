#pragma once

// The real program as a player has it: a folder laid out as an installation.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/e2e/desktop.h"
#include "tests/support/wait_limit.h"

namespace testsupport {
class local_server;
class speech_log;
}

namespace e2e {

// The built program and the build's output folder (its libraries, the local
// server and the pack writer are there too).
std::filesystem::path built_program();

// Makes `folder` an installation: the program (as `program_name`) and its
// libraries (they find each other through $ORIGIN), a sound pack made under
// `sound_key`, the rules and privacy texts. The program is copied, not
// linked: the libraries are looked up next to the program's real file, and
// the game module makes its own folder the working folder, which must be
// this one and not the build folder.
void make_program_folder(const std::filesystem::path& folder, const std::string& sound_key,
                         const std::string& program_name = "kalvora");

// What a program from such a folder is given to play against `server`
// (which takes `handshake_token`) by ear: its settings folder, the speech
// log it writes every spoken line to, the server's web site and port, the
// pack's key, and no library download. To be applied with environment_with.
environment game_settings(const std::filesystem::path& settings, const std::string& speech_log,
                          testsupport::local_server& server, const std::string& handshake_token,
                          const std::string& sound_key);

// The environment of a program with no window system at all: SDL's dummy
// drivers, no display for a message box to open on.
environment without_display(environment changes);

// Where a program that did not do what a test waited for had got to:
// whether it still runs (and then its state and processor time) or how it
// ended, the last lines it said and the last lines of its output (stdout
// and stderr). Every failed wait on the program ends with it, so that a red
// run says why.
std::string last_words(const testsupport::speech_log& speech, child_process& program);

// Waits (up to `limit`) until the program has said a line that `match`
// accepts; gives up early once it has ended. `what` names the line in the
// failure. `each_look`, when given, runs before each look at the lines.
testing::AssertionResult said(const testsupport::speech_log& speech, child_process& program,
                              const std::function<bool(const std::string&)>& match, const std::string& what,
                              milliseconds limit = testsupport::wait_limit,
                              const std::function<void()>& each_look = {});
// Waits until the program has said `line`.
testing::AssertionResult said(const testsupport::speech_log& speech, child_process& program, const std::string& line,
                              milliseconds limit = testsupport::wait_limit);

}  // namespace e2e
