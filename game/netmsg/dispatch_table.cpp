// The one place where every server message finds its handler. A handler is
// a small function in the file of its role; it takes its slot here when it
// exists. The slots still empty are listed as comments where their rows
// go, with the field-count guard a row needs ({keyword, min, handler, max};
// counts include the keyword; a message failing a guard goes on down the
// chain as if its keyword were unknown).
#include "game/netmsg/builder_requests.h"
#include "game/netmsg/chat.h"
#include "game/netmsg/door_reverb_builders.h"
#include "game/netmsg/frame_work.h"
#include "game/netmsg/inventory_record.h"
#include "game/netmsg/map_data.h"
#include "game/netmsg/map_line_edits.h"
#include "game/netmsg/movement_sounds.h"
#include "game/netmsg/netloop.h"
#include "game/netmsg/player_updates.h"
#include "game/netmsg/players.h"
#include "game/netmsg/positional_sound.h"
#include "game/netmsg/sound_source_builders.h"
#include "game/netmsg/tile_builders.h"
#include "game/netmsg/watching.h"
#include "game/voice/reception.h"

const dispatch_tables& netmsg_tables() {
  static const dispatch_tables tables = [] {
    dispatch_tables t;

    // Per-call frame work, in this order: parachute volume by height;
    // free-fall sound stop; free-fall sound start; free-fall sound end
    // 1500 ms after the parachute opened; the lobby ends zombie mode;
    // follow the watched player ("wcoords"); pause and resume both falling
    // sounds at the ground.
    t.frame_work = {
        parachute_volume_by_height,
        free_fall_sound_stop,
        free_fall_sound_start,
        free_fall_sound_end_after_parachute,
        lobby_ends_zombie_mode,
        follow_watched_player,
        falling_sounds_at_the_ground,
    };

    // Voice playback of the frames filed from channels 5 and 6, in this
    // order: play_for_voicechat, play_for_voicechat2.
    t.voice_playback = {play_for_voicechat, play_for_voicechat2};

    // Whole channels: inventory record (19), chat line (1), misc text (2),
    // positional sound (3), other players' positions (20: "update_player",
    // "update_player2").
    t.inventory = inventory_message;
    t.chat = chat_line;
    t.misc_text = misc_text;
    t.positional_sound = positional_sound;
    t.player_update = player_update;

    // Channel 4: zone and platform edits, ticket views. Unknown keywords are
    // ignored.
    t.map_edit = {
        // {"addzone", 0, ...},
        // {"removezone", 0, ...},
        // {"updatezone", 0, ...},
        // {"addplatform", 0, ...},
        // {"removeplatform", 0, ...},
        // {"updateplatform", 0, ...},
        // {"viewticket", 0, ...},
        // {"viewticket2", 0, ...},
    };

    // Channel 0. Unknown keywords are spoken whole.
    t.commands = {
        // Tickets and inventory categories.
        // {"ticketcreate", 0, ...},
        // {"invcat", 0, ...},

        // Builder requests.
        {"buildzone", 0, buildzone},
        {"buildsign", 0, buildsign},
        {"buildchest", 0, buildchest},
        {"buildecho", 0, buildecho},
        {"addline", 0, addline},
        {"editmap", 0, editmap},

        // Door, reverb and EAX reverb builders.
        {"builddoor", 0, builddoor},
        {"buildreverb", 0, buildreverb},
        {"buildeaxreverb", 0, buildeaxreverb},

        // Tile, hidden area, stair and wall builders.
        {"buildtile", 0, buildtile},
        {"buildhidden_area", 0, buildhidden_area},
        {"buildstairs", 0, buildstairs},
        {"buildwall", 0, buildwall},
        {"buildwall2", 0, buildwall2},

        // Vehicles, distant sounds, parachutes, name lists, settings, links.
        // {"motorspawn", 0, ...},
        // {"motorunspawn", 0, ...},
        // {"distsound", 6, ...},
        // {"distpitchsound", 7, ...},
        // {"parachute_start", 0, ...},
        // {"parachute_stop", 0, ...},
        // {"weaponlist", 2, ...},
        // {"gunlist", 2, ...},
        // {"nomudtileslist", 2, ...},
        // {"opensettings", 0, ...},
        // {"openlink", 2, ...},

        // Sound-source builders.
        {"buildsrc", 0, buildsrc},
        {"buildsrc2", 0, buildsrc2},
        {"buildelectric", 0, buildelectric},
        {"buildamb", 0, buildamb},

        // Map line editing and server questions.
        {"menueditline", 0, menueditline},
        {"editline", 0, editline},
        {"menudeleteline", 0, menudeleteline},
        {"yesno", 0, yesno_question},

        // Weapon data, drawing, reloading, chat switch, ping.
        // {"weapondata", 3, ...},
        // {"weapondata2", 3, ...},
        // {"weapondatafast", 3, ...},
        // {"weapondata2fast", 3, ...},
        // {"draw", 2, ...},
        // {"draw2", 2, ...},
        // {"drawsilent", 2, ...},
        // {"draw2silent", 2, ...},
        // {"drawtime", 0, ...},
        // {"reloading", 0, ...},
        // {"notreloading", 0, ...},
        // {"chatenable", 0, ...},
        // {"chatdisable", 0, ...},
        // {"ping", 2, ...},

        // State flags and values.
        // {"isadmin", 0, ...},
        // {"isnotadmin", 0, ...},
        // {"isbuilder", 0, ...},
        // {"isnotbuilder", 0, ...},
        // {"ingroup", 0, ...},
        // {"notingroup", 0, ...},
        // {"incommunity", 0, ...},
        // {"notincommunity", 0, ...},
        // {"enablevoicechat", 0, ...},
        // {"disablevoicechat", 0, ...},
        // {"enablevoicechat2", 0, ...},
        // {"disablevoicechat2", 0, ...},
        // {"candraw", 0, ...},
        // {"cannotdraw", 0, ...},
        // {"canjump", 0, ...},
        // {"canduck", 0, ...},
        // {"facing", 0, ...},
        // {"walktime", 0, ...},
        // {"jumptime", 0, ...},
        // {"maxwalktime", 0, ...},
        // {"maxx", 0, ...},
        // {"maxy", 0, ...},
        // {"speedup", 0, ...},
        // {"cannotexit", 0, ...},
        // {"fallstart", 0, ...},
        // {"fallstop", 0, ...},
        // {"restartmotor", 0, ...},
        // {"motorvolume", 0, ...},
        // {"flashvolume", 0, ...},

        // Echoes, prompts, dialogs, range sounds and tracking.
        // {"echo", 0, ...},
        // {"echocommand", 0, ...},
        // {"input", 0, ...},
        // {"matchteammenu", 0, ...},
        // {"voicechatvolume", 0, ...},
        // {"playrange", 0, ...},
        // {"trackobj", 0, ...},

        // Message buffers and server menus.
        // {"pm", 0, ...},
        // {"friend", 0, ...},
        // {"killn", 0, ...},
        // {"mapmessage", 0, ...},
        // {"groupmessage", 0, ...},
        // {"groupnotification", 0, ...},
        // {"communitymessage", 0, ...},
        // {"communitynotification", 0, ...},
        // {"nearinfo", 0, ...},
        // {"matchmessage", 0, ...},
        // {"itemmessage", 0, ...},
        // {"teammessage", 0, ...},
        // {"adminmessage", 0, ...},
        // {"launchmenu", 0, ...},
        // {"notify", 0, ...},

        // Account and connection commands.
        // {"accountlogin", 0, ...},
        // {"mapname", 0, ...},
        // {"friendlist", 0, ...},
        // {"matchteam", 0, ...},
        // {"writefile", 0, ...},
        // {"pong", 0, ...},
        // {"reboot_server", 0, ...},
        // {"exiting", 0, ...},

        // Match state, rain and beacons.
        // {"noweaponauto", 0, ...},
        // {"pausesources", 0, ...},
        // {"near", 0, ...},
        // {"notnear", 0, ...},
        // {"died", 0, ...},
        // {"notdied", 0, ...},
        // {"maxaim", 0, ...},
        // {"sitstart", 0, ...},
        // {"sitstop", 0, ...},
        // {"setaim", 0, ...},
        // {"rainstart", 0, ...},
        // {"rainfinishstart", 0, ...},
        // {"rainfinishstop", 0, ...},
        // {"rainvolume", 0, ...},
        // {"rainstop", 0, ...},
        // {"inbike", 0, ...},
        // {"notinbike", 0, ...},
        // {"destroymolotofburning", 0, ...},
        // {"walkmod", 0, ...},
        // {"resetwalktime", 0, ...},
        // {"stopmoving", 0, ...},
        // {"startmoving", 0, ...},
        // {"beacon", 6, ...},

        // Map data, watching and forced moves.
        {"matchwatch", 0, matchwatch},
        {"matchwatchstop", 0, matchwatchstop},
        {"matchwatchstopnoserver", 0, matchwatchstopnoserver},
        {"mapdata", 0, mapdata},
        {"move", 4, forced_move},
        {"play_s", 2, play_s},
        {"play_s2", 2, play_s2},
        {"zombie", 0, zombie_mode},

        // Other players' jumps and hard landings.
        {"jump", 0, jump_heard},
        {"hardland", 0, hardland_heard},

        // Language files, moving sounds, clipboard.
        // {"switchlang", 0, ...},
        // {"updatelang", 0, ...},
        // {"createmsound", 8, ...},
        // {"updatemsound", 6, ...},
        // {"destroymsound", 2, ...},
        // {"clip", 0, ...},

        // Other players' landings and falls; the player's own death.
        {"land", 0, land_heard},
        {"fall", 0, fall_heard},
        {"die", 0, die_message},

        // Players joining and leaving, doors.
        {"offline", 2, offline},
        {"offline2", 2, offline2},
        {"forcespawn", 6, forcespawn},
        {"door_at", 12, door_at, 12},
        {"online", 0, online},
        {"online2", 0, online2},
    };

    return t;
  }();
  return tables;
}
