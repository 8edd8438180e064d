#pragma once

// Self-update. On this platform the client is updated by its package, so
// the checks download and run nothing: each reports that no update is
// available (false) and never fails.
namespace updater {

bool check();     // the program
bool sndcheck();  // the sound pack

}  // namespace updater
