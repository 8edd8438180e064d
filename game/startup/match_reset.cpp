#include "game/startup/match_reset.h"

#include <vlc/vlc.h>

#include "engine/sound/voice_objects.h"
#include "engine/util/background_writes.h"
#include "engine/world/player.h"
#include "game/controls/media_keys.h"
#include "game/controls/rain.h"
#include "game/netmsg/map_loading.h"
#include "game/netmsg/netloop.h"
#include "game/request_text.h"
#include "game/world/doors.h"
#include "game/world/map_access.h"
#include "game/world/moving_sounds.h"
#include "game/world/sources.h"
#include "game/world/zone_effects.h"
#include "globals/globals.h"

void reset(bool resetpool) {
  // What the server had stored is on disk before the next match (or the
  // next start) reads the folders.
  finish_file_writes();
  g.pinging = false;
  g.inbike = false;
  release_rain_reverb();
  g.rainsnd.close();
  g.rain = false;
  g.watching.clear();
  g.should_watch = false;
  g.rainfinish = false;
  g.cannotexit = false;
  g.near2 = false;
  g.admin = false;
  g.builder = false;
  g.w = 0;
  g.w2 = 0;
  g.weapons = {"dummy"};
  g.mapready = false;
  g.reply.clear();
  g.reloading = false;
  g.mapmusic.stop();
  g.flash.volume = -100;
  g.ingroup = false;
  g.incommunity = false;
  g.chat = true;
  g.trackx = -1;
  g.tracky = -1;
  g.trackz = -1;
  g.tracked = false;
  // The start value, which is no zone: the first zone check of the next
  // match speaks the zone it finds and tells that match's server, even
  // where the last match left the player in a zone of the same name.
  g.currentloc = "Unknown area";
  g.invmenu = false;
  destroy_all_msounds();
  if (g.inve) {
    g.inve = false;
    g.usesub = g.oldusesub;
  }
  g.can_move = true;
  end_door_moves();
  drop_media_calls();
  if (g.media_player) {
    libvlc_media_player_stop(g.media_player.get());
    g.media_player.reset();  // its owner's deleter releases it
  }
  g.connected = false;
  g.inthegame = false;
  cancel_map_load();
  drop_waiting_questions();
  clear_map();
  release_zone_effects();  // while the players' sources still live
  // Each player's voice playback is stopped first (its threads may still
  // hold the player, and OpenAL reuses deleted names at once), then its
  // voice and community voice are freed; the emptied fields keep the
  // record's own clean-up from deleting them again.
  for (const auto& other : g.players) {
    if (!other) continue;
    other->stop_voice();
    {
      std::lock_guard lock(other->voice_lock);
      stop_voice_stream(other->name, other->alsrc, other->albuf);
    }
    std::lock_guard lock(other->voice_lock2);
    stop_voice_stream(other->name, other->alsrc2, other->albuf2);
  }
  if (resetpool) {
    g.p.destroy_all();
    g.distpool.destroy_all();
  }
  g.players.clear();
  g.weaponauto = false;
  g.w = -1;  // the last weapon: "dummy" until the next match entry
  if (resetpool) g.n.disconnect_peer(g.n.peer);
  destroy_all_sources();
  g.recording = false;  // the capture thread leaves its loop on this
  send_request("voiceoff");  // may find the connection gone; that is fine
}
