#include "engine/util/updater.h"

namespace updater {

// The package manager updates the client and its sound pack; nothing is
// fetched or started from here.
bool check() { return false; }
bool sndcheck() { return false; }

}  // namespace updater
