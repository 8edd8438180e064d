// The one place where every server message finds its handler. A handler is
// a small function in the file of its role; it gets its row here, in the
// protocol's order, when it exists.
#include "game/netmsg/netloop.h"

const dispatch_tables& netmsg_tables() {
  static const dispatch_tables tables = [] {
    dispatch_tables t;

    // Per-call frame work (position report, parachute and fall sounds ...).
    t.frame_work = {};

    // Voice playback of the frames filed from channels 5 and 6.
    t.voice_playback = {};

    // Whole channels: inventory record (19), chat line (1), misc text (2),
    // positional sound (3), other players' positions (20).
    t.inventory = nullptr;
    t.chat = nullptr;
    t.misc_text = nullptr;
    t.positional_sound = nullptr;
    t.player_update = nullptr;

    // Channel 4: zone and platform edits, ticket views. Unknown keywords are
    // ignored.
    t.map_edit = {};

    // Channel 0, in this order (rows join their group as their handlers
    // land): inventory categories and tickets; builder requests; door,
    // reverb and EAX reverb builders; tile, hidden area, stair and wall
    // builders; vehicles, distant sounds and parachutes; sound-source
    // builders; map line editing and server questions; weapon data,
    // drawing and reloading; state flags and values; echoes, prompts,
    // dialogs, range sounds and tracking; message buffers; account and
    // connection commands; match state, rain and beacons; map data,
    // watching and forced moves; "jump", "hardland", then moving sounds,
    // clipboard and language files, then "land", "fall", "die"; players
    // joining and leaving, doors. Unknown keywords are spoken whole.
    t.commands = {};

    return t;
  }();
  return tables;
}
