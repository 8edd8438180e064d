// The one place where every server message finds its handler. A handler is
// a small function in the file of its role; it takes its slot here when it
// exists. The slots still empty are listed as comments where their rows
// go, with the field-count guard a row needs ({keyword, min, handler, max};
// counts include the keyword; a message failing its guard is taken as if
// its keyword were unknown). A row whose handler opens a menu, a dialog or
// a prompt says so last (asks::question, asks::vital, asks::form): such a
// message waits while a text prompt is open.
#include "game/netmsg/account.h"
#include "game/netmsg/buffer_messages.h"
#include "game/netmsg/builder_requests.h"
#include "game/netmsg/chat.h"
#include "game/netmsg/door_reverb_builders.h"
#include "game/netmsg/echoes_and_tracking.h"
#include "game/netmsg/files_and_sounds.h"
#include "game/netmsg/frame_work.h"
#include "game/netmsg/inventory_record.h"
#include "game/netmsg/map_data.h"
#include "game/netmsg/map_edits.h"
#include "game/netmsg/map_line_edits.h"
#include "game/netmsg/match_state.h"
#include "game/netmsg/movement_sounds.h"
#include "game/netmsg/netloop.h"
#include "game/netmsg/player_updates.h"
#include "game/netmsg/players.h"
#include "game/netmsg/positional_sound.h"
#include "game/netmsg/prompts.h"
#include "game/netmsg/sound_source_builders.h"
#include "game/netmsg/state_flags.h"
#include "game/netmsg/tile_builders.h"
#include "game/netmsg/vehicles.h"
#include "game/netmsg/watching.h"
#include "game/netmsg/weapons.h"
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
        {"addzone", 0, addzone},
        {"removezone", 0, removezone},
        {"updatezone", 0, updatezone},
        {"addplatform", 0, addplatform},
        {"removeplatform", 0, removeplatform},
        {"updateplatform", 0, updateplatform},
        {"viewticket", 0, viewticket, 0, asks::question},
        {"viewticket2", 0, viewticket2, 0, asks::question},
    };

    // Channel 0. Unknown keywords are spoken whole.
    t.commands = {
        // Tickets and inventory categories.
        {"ticketcreate", 0, ticketcreate, 0, asks::question},
        {"invcat", 0, invcat},

        // Builder requests.
        {"buildzone", 0, buildzone, 0, asks::form},
        {"buildsign", 0, buildsign, 0, asks::form},
        {"buildchest", 0, buildchest, 0, asks::form},
        {"buildecho", 0, buildecho, 0, asks::form},
        {"addline", 0, addline, 0, asks::question},
        {"editmap", 0, editmap, 0, asks::question},

        // Door, reverb and EAX reverb builders.
        {"builddoor", 0, builddoor, 0, asks::form},
        {"buildreverb", 0, buildreverb, 0, asks::form},
        {"buildeaxreverb", 0, buildeaxreverb, 0, asks::form},

        // Tile, hidden area, stair and wall builders.
        {"buildtile", 0, buildtile, 0, asks::form},
        {"buildhidden_area", 0, buildhidden_area, 0, asks::form},
        {"buildstairs", 0, buildstairs, 0, asks::form},
        {"buildwall", 0, buildwall, 0, asks::form},
        {"buildwall2", 0, buildwall2, 0, asks::form},

        // Vehicles, distant sounds, parachutes, name lists, settings, links.
        {"motorspawn", 0, motorspawn},
        {"motorunspawn", 0, motorunspawn},
        {"distsound", 6, distsound},
        {"distpitchsound", 7, distpitchsound},
        {"parachute_start", 0, parachute_start},
        {"parachute_stop", 0, parachute_stop},
        {"weaponlist", 2, weaponlist},
        {"gunlist", 2, gunlist},
        {"nomudtileslist", 2, nomudtileslist},
        {"opensettings", 0, opensettings, 0, asks::question},
        {"openlink", 2, openlink},

        // Sound-source builders.
        {"buildsrc", 0, buildsrc, 0, asks::form},
        {"buildsrc2", 0, buildsrc2, 0, asks::form},
        {"buildelectric", 0, buildelectric, 0, asks::form},
        {"buildamb", 0, buildamb, 0, asks::form},

        // Map line editing and server questions.
        {"menueditline", 0, menueditline, 0, asks::question},
        {"editline", 0, editline, 0, asks::question},
        {"menudeleteline", 0, menudeleteline, 0, asks::question},
        {"yesno", 0, yesno_question, 0, asks::question},

        // Weapon data, drawing, reloading, chat switch, ping.
        {"weapondata", 3, weapondata},
        {"weapondata2", 3, weapondata2},
        {"weapondatafast", 3, weapondatafast},
        {"weapondata2fast", 3, weapondata2fast},
        {"draw", 2, draw},
        {"draw2", 2, draw2},
        {"drawsilent", 2, drawsilent},
        {"draw2silent", 2, draw2silent},
        {"drawtime", 0, drawtime},
        {"reloading", 0, reloading},
        {"notreloading", 0, notreloading},
        {"chatenable", 0, chatenable},
        {"chatdisable", 0, chatdisable},
        {"ping", 2, ping},

        // State flags and values.
        {"isadmin", 0, isadmin},
        {"isnotadmin", 0, isnotadmin},
        {"isbuilder", 0, isbuilder},
        {"isnotbuilder", 0, isnotbuilder},
        {"ingroup", 0, ingroup},
        {"notingroup", 0, notingroup},
        {"incommunity", 0, incommunity},
        {"notincommunity", 0, notincommunity},
        {"enablevoicechat", 0, enablevoicechat},
        {"disablevoicechat", 0, disablevoicechat},
        {"enablevoicechat2", 0, enablevoicechat2},
        {"disablevoicechat2", 0, disablevoicechat2},
        {"candraw", 0, candraw},
        {"cannotdraw", 0, cannotdraw},
        {"canjump", 0, canjump},
        {"canduck", 0, canduck},
        {"facing", 0, facing},
        {"walktime", 0, walktime},
        {"jumptime", 0, jumptime},
        {"maxwalktime", 0, maxwalktime},
        {"maxx", 0, maxx},
        {"maxy", 0, maxy},
        {"speedup", 0, speedup},
        {"cannotexit", 0, cannotexit},
        {"fallstart", 0, fallstart},
        {"fallstop", 0, fallstop},
        {"restartmotor", 0, restartmotor},
        {"motorvolume", 0, motorvolume},
        {"flashvolume", 0, flashvolume},

        // Echoes, prompts, dialogs, range sounds and tracking.
        {"echo", 0, echo},
        {"echocommand", 0, echocommand},
        {"input", 0, input, 0, asks::question},
        {"matchteammenu", 0, matchteammenu, 0, asks::question},
        {"voicechatvolume", 0, voicechatvolume, 0, asks::question},
        {"playrange", 0, playrange},
        {"trackobj", 0, trackobj},

        // Message buffers and server menus.
        {"pm", 0, pm},
        {"friend", 0, friend_message},
        {"killn", 0, killn},
        {"mapmessage", 0, mapmessage},
        {"groupmessage", 0, groupmessage},
        {"groupnotification", 0, groupnotification},
        {"communitymessage", 0, communitymessage},
        {"communitynotification", 0, communitynotification},
        {"nearinfo", 0, nearinfo},
        {"matchmessage", 0, matchmessage},
        {"itemmessage", 0, itemmessage},
        {"teammessage", 0, teammessage},
        {"adminmessage", 0, adminmessage},
        {"launchmenu", 0, launchmenu, 0, asks::question},
        {"notify", 0, notify},

        // Account and connection commands.
        {"accountlogin", 0, accountlogin},
        {"mapname", 0, mapname},
        {"friendlist", 0, friendlist},
        {"matchteam", 0, matchteam},
        {"writefile", 0, writefile},
        {"pong", 0, pong},
        {"reboot_server", 0, reboot_server},
        {"exiting", 0, exiting, 0, asks::vital},

        // Match state, rain and beacons.
        {"noweaponauto", 0, noweaponauto},
        {"pausesources", 0, pausesources},
        {"near", 0, near},
        {"notnear", 0, notnear},
        {"died", 0, died},
        {"notdied", 0, notdied},
        {"maxaim", 0, maxaim},
        {"sitstart", 0, sitstart},
        {"sitstop", 0, sitstop},
        {"setaim", 0, setaim},
        {"rainstart", 0, rainstart},
        {"rainfinishstart", 0, rainfinishstart},
        {"rainfinishstop", 0, rainfinishstop},
        {"rainvolume", 0, rainvolume},
        {"rainstop", 0, rainstop},
        {"inbike", 0, inbike},
        {"notinbike", 0, notinbike},
        {"destroymolotofburning", 0, destroymolotofburning},
        {"walkmod", 0, walkmod},
        {"resetwalktime", 0, resetwalktime},
        {"stopmoving", 0, stopmoving},
        {"startmoving", 0, startmoving},
        {"beacon", 6, beacon},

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
        {"switchlang", 0, switchlang},
        {"updatelang", 0, updatelang},
        {"createmsound", 8, createmsound},
        {"updatemsound", 6, updatemsound},
        {"destroymsound", 2, destroymsound},
        {"clip", 0, clip},

        // Other players' landings and falls; the player's own death.
        {"land", 0, land_heard},
        {"fall", 0, fall_heard},
        {"die", 0, die_message, 0, asks::vital},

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
