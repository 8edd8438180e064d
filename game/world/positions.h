#pragma once

// What hangs on where the player stands and faces. When the position or
// the facing differs from what was applied last: the other players'
// voices are placed anew, both pools' listeners move, the zone is
// announced and, once the map is ready, the fall check runs. Otherwise
// nothing happens.
void positions();

// Announces the map zone the player stands in when it differs from the
// one recorded last: speaks it (not while spectating) and tells the server
// ("update_zone <name>"); leaving every zone speaks "unknown area", except
// where no map is in place yet (no zone and no floor), which tells nothing.
void checkloc();
