// What every module finds in the shared state before anything has written
// to it.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/util/constants.h"
#include "globals/globals.h"
#include "tests/support/temp_dirs.h"

namespace {

// True/false flags are bool, switches that hold 0 or 1 are int: settings
// store the switches as numbers and the readers compare them with 1, so a
// bool in either place would change what is saved or what a test means.
#define EXPECT_FIELD_TYPE(field, type) \
  static_assert(std::is_same_v<decltype(globals_t::field), type>, #field " must be " #type)

// decltype names the member without needing an object, so these checks run at compile time and no
// record is built for them. The types must match exactly: int in place of bool stops the build
// even though the two convert to each other.
EXPECT_FIELD_TYPE(can_move, bool);
EXPECT_FIELD_TYPE(chat, bool);
EXPECT_FIELD_TYPE(candraw, bool);
EXPECT_FIELD_TYPE(falling, bool);
EXPECT_FIELD_TYPE(jumping, bool);
EXPECT_FIELD_TYPE(muted, bool);
EXPECT_FIELD_TYPE(connected, bool);
EXPECT_FIELD_TYPE(creating, bool);
EXPECT_FIELD_TYPE(ducking, bool);
EXPECT_FIELD_TYPE(sitting, bool);
EXPECT_FIELD_TYPE(standing, bool);
EXPECT_FIELD_TYPE(holding_wall, bool);
EXPECT_FIELD_TYPE(inbike, bool);
EXPECT_FIELD_TYPE(inve, bool);
EXPECT_FIELD_TYPE(parachute, bool);
EXPECT_FIELD_TYPE(mapready, bool);
EXPECT_FIELD_TYPE(dmoving, bool);
EXPECT_FIELD_TYPE(rain, bool);
EXPECT_FIELD_TYPE(rainfadein, bool);
EXPECT_FIELD_TYPE(weaponauto, bool);
EXPECT_FIELD_TYPE(weaponauto2, bool);
EXPECT_FIELD_TYPE(reloading, bool);
EXPECT_FIELD_TYPE(drawing, bool);
EXPECT_FIELD_TYPE(died, bool);
EXPECT_FIELD_TYPE(zombie, bool);
EXPECT_FIELD_TYPE(cannotexit, bool);
// near2 is a flag and bool; near, further down, is a switch and int that starts at 1. The similar
// names do not make the types interchangeable.
EXPECT_FIELD_TYPE(near2, bool);
EXPECT_FIELD_TYPE(invmenu, bool);
EXPECT_FIELD_TYPE(admin, bool);
EXPECT_FIELD_TYPE(builder, bool);
EXPECT_FIELD_TYPE(ingroup, bool);
EXPECT_FIELD_TYPE(incommunity, bool);
EXPECT_FIELD_TYPE(x, bool);
EXPECT_FIELD_TYPE(should_watch, bool);
EXPECT_FIELD_TYPE(pinging, bool);
EXPECT_FIELD_TYPE(tracked, bool);
EXPECT_FIELD_TYPE(paused, bool);
// left_button_down and right_button_pressed are held to bool by the start-value table instead:
// their rows expect json false, which the number 0 does not equal.
EXPECT_FIELD_TYPE(left_button_pressed, bool);
EXPECT_FIELD_TYPE(right_button_down, bool);
EXPECT_FIELD_TYPE(rainfinish, bool);
EXPECT_FIELD_TYPE(parachutesoundpositife, bool);
EXPECT_FIELD_TYPE(getknife, bool);
EXPECT_FIELD_TYPE(firing, bool);
EXPECT_FIELD_TYPE(inthegame, bool);
EXPECT_FIELD_TYPE(exiting, bool);
EXPECT_FIELD_TYPE(playmusic, bool);
EXPECT_FIELD_TYPE(shouldsetcaption, bool);
EXPECT_FIELD_TYPE(shouldsetcaption2, bool);
// Flags that worker threads read while the frame thread writes them.
EXPECT_FIELD_TYPE(recording, std::atomic<bool>);
// The atomic wrapper is part of the check, so a plain bool fails here even where the code using
// the field would still compile. The start-value table reads the atomic fields with load(), so
// that its json is made from the plain value inside.
EXPECT_FIELD_TYPE(recording2, std::atomic<bool>);
EXPECT_FIELD_TYPE(should_translate, std::atomic<bool>);
EXPECT_FIELD_TYPE(volumeg, std::atomic<int>);
EXPECT_FIELD_TYPE(samplerate, std::atomic<int>);

// canjump and canduck read much like can_move but are stored as numbers, so they start as 1 where
// can_move starts as true.
EXPECT_FIELD_TYPE(canjump, int);
EXPECT_FIELD_TYPE(canduck, int);
EXPECT_FIELD_TYPE(voicechat, int);
EXPECT_FIELD_TYPE(voicechat2, int);
EXPECT_FIELD_TYPE(usesub, int);
EXPECT_FIELD_TYPE(usemouse, int);
EXPECT_FIELD_TYPE(awindow, int);
EXPECT_FIELD_TYPE(fastwalk, int);
EXPECT_FIELD_TYPE(qturn, int);
EXPECT_FIELD_TYPE(speakdegree, int);
EXPECT_FIELD_TYPE(speakfacing, int);
EXPECT_FIELD_TYPE(sonar, int);
EXPECT_FIELD_TYPE(jumpup, int);
EXPECT_FIELD_TYPE(autotrack, int);
EXPECT_FIELD_TYPE(hrtf, int);
EXPECT_FIELD_TYPE(aim_mode, int);
EXPECT_FIELD_TYPE(stopaim, int);
EXPECT_FIELD_TYPE(push, int);
EXPECT_FIELD_TYPE(push2, int);
EXPECT_FIELD_TYPE(buffersave, int);
EXPECT_FIELD_TYPE(onlinemsg, int);
EXPECT_FIELD_TYPE(rules3, int);
EXPECT_FIELD_TYPE(privacy, int);
EXPECT_FIELD_TYPE(tutorial, int);
EXPECT_FIELD_TYPE(near, int);
EXPECT_FIELD_TYPE(sound, int);
EXPECT_FIELD_TYPE(steam, int);
EXPECT_FIELD_TYPE(cache, int);
// More 0/1 switches that the settings file keeps as numbers.
EXPECT_FIELD_TYPE(yavaslat, int);
EXPECT_FIELD_TYPE(musicplayinthemap, int);
EXPECT_FIELD_TYPE(signbeepsound, int);
EXPECT_FIELD_TYPE(charrepeat, int);
EXPECT_FIELD_TYPE(keytheme, int);
EXPECT_FIELD_TYPE(interrupt, int);
EXPECT_FIELD_TYPE(bufferlog, int);
EXPECT_FIELD_TYPE(ucd, int);
EXPECT_FIELD_TYPE(listen, int);
// Of the four switches from here to voicechatgroup only voicechatmap starts at 1, the other three
// at 0. voicechatwho, a text that starts as sameteam, is a separate field.
EXPECT_FIELD_TYPE(voicechatmap, int);
EXPECT_FIELD_TYPE(voicechatfriend, int);
EXPECT_FIELD_TYPE(voicechatteam, int);
EXPECT_FIELD_TYPE(voicechatgroup, int);
EXPECT_FIELD_TYPE(differentgroupplayers, int);
EXPECT_FIELD_TYPE(killcounter, int);

// The sound option shares its name with the sound class; the objects are
// sounds all the same.
EXPECT_FIELD_TYPE(s, ::sound);
EXPECT_FIELD_TYPE(mapmusic, ::sound);
EXPECT_FIELD_TYPE(rainsnd, ::sound);

using nlohmann::json;

// Both sides of a row are json so that flags, numbers, text and lists fit one type and go through
// one comparison. The values are copied when the row is made, so the table is a snapshot of the
// record and does not follow later writes.
struct start_value {
  const char* field;
  // Json compares numbers by value whatever their C++ type: a size() of 0, an int 0 and a double
  // 0.0 are equal to 0. A bool stays apart from them, so false does not equal 0.
  json actual;
  json expected;
};

// An empty vector becomes an empty json array, which is why the rows expect json::array() and not
// a default json, which is null. The parentheses in json(list) matter: with braces nlohmann can
// take the list as one element of a further array. Containers of other types give their size() in
// the table instead.
json text_list(const std::vector<std::string>& list) { return json(list); }

// build_globals leaves an existing record as it is, so this test needs a record that nothing has
// built or written to yet; a value left by other code would show up as a wrong start value.
// Members that do not go into json directly are reduced first: optionals to has_value(), pointers
// to a comparison with nullptr. A new field needs its own row, because the table does not notice a
// field without one.
TEST(StartValues, EveryFieldHoldsItsStartValue) {
  testsupport::settings_dir settings;
  build_globals();

  // json keeps true/false apart from 1/0, so a flag built with the wrong
  // kind of value fails here as well as in the static checks above.
  const std::vector<start_value> table = {
      // position and facing
      {"facing", g.facing, 0},
      {"old_x", g.old_x, 0},
      {"old_y", g.old_y, 0},
      {"old_z", g.old_z, 0},
      {"old_facing", g.old_facing, 0},
      {"oldfacing", g.oldfacing, 0},
      {"currentloc", g.currentloc, "Unknown area"},
      {"lastdir", g.lastdir, -3},
      {"currentcameratile", g.currentcameratile, ""},
      {"me", json{g.me.x, g.me.y, g.me.z}, json{0, 0, 0}},
      {"mr", json{g.mr.x, g.mr.y, g.mr.z}, json{0, 0, 0}},
      {"max", json{g.max.x, g.max.y, g.max.z}, json{0, 0, 0}},
      {"camera", json{g.camera.x, g.camera.y, g.camera.z}, json{0, 0, 0}},
      // movement
      {"can_move", g.can_move, true},
      {"walktime", g.walktime, 250},
      {"minwalktime", g.minwalktime, 250},
      {"maxwalktime", g.maxwalktime, 150},
      {"movetime", g.movetime, 0},
      {"fastwalk", g.fastwalk, 1},
      {"usesub", g.usesub, 1},
      {"qturn", g.qturn, 0},
      {"turningtimeelapsing", g.turningtimeelapsing, 12},
      {"speakdegree", g.speakdegree, 1},
      {"speakfacing", g.speakfacing, 1},
      {"ducking", g.ducking, false},
      {"canduck", g.canduck, 1},
      {"sitting", g.sitting, false},
      {"standing", g.standing, false},
      {"holding_wall", g.holding_wall, false},
      {"inbike", g.inbike, false},
      {"inve", g.inve, false},
      {"yavaslat", g.yavaslat, 0},
      // jumping and falling
      {"jumping", g.jumping, false},
      {"jumptime", g.jumptime, 50},
      {"airtime", g.airtime, 100},
      {"jumpup", g.jumpup, 0},
      {"jumplandz", g.jumplandz, 0},
      {"canjump", g.canjump, 1},
      {"falling", g.falling, false},
      {"falltime", g.falltime, 90},
      {"falldistance", g.falldistance, 0},
      {"parachute", g.parachute, false},
      {"parachutesoundpositife", g.parachutesoundpositife, false},
      {"jumpbeforetile", g.jumpbeforetile, ""},
      // map and world
      {"mapname", g.mapname, ""},
      {"mapready", g.mapready, false},
      {"players", g.players.size(), 0},
      {"doors", g.doors.size(), 0},
      {"msounds", g.msounds.size(), 0},
      {"mapzones", text_list(g.mapzones), json::array()},
      {"tile_cache", g.tile_cache.size(), 0},
      {"dmoving", g.dmoving, false},
      {"nomudtiles", text_list(g.nomudtiles), json::array()},
      {"map", text_list(g.map), json::array()},
      {"reverbs", text_list(g.reverbs), json::array()},
      {"echos", text_list(g.echos), json::array()},
      {"eaxreverbs", text_list(g.eaxreverbs), json::array()},
      {"signs", text_list(g.signs), json::array()},
      {"mapstairs", text_list(g.mapstairs), json::array()},
      {"mapignore_ambiences", text_list(g.mapignore_ambiences), json::array()},
      {"nomudtileslist", text_list(g.nomudtileslist), json::array()},
      // rain and sonar
      {"rain", g.rain, false},
      {"rainsound", g.rainsound, ""},
      {"rainfadein", g.rainfadein, false},
      {"target_rain_volume", g.target_rain_volume, 0},
      {"rainfinish", g.rainfinish, false},
      {"rainslot", g.rainslot.has_value(), false},
      {"raineffect", g.raineffect.has_value(), false},
      {"rainvolume", g.rainvolume, 0},
      {"sonar", g.sonar, 0},
      {"sonar_dir_index", g.sonar_dir_index, 0},
      // weapons and combat
      {"weapons", text_list(g.weapons), json::array()},
      {"w", g.w, 0},
      {"weapons2", text_list(g.weapons2), json::array()},
      {"w2", g.w2, 0},
      {"ww", g.ww, 0},
      {"quick slots",
       json{g.focus0, g.focus1, g.focus2, g.focus3, g.focus4, g.focus5, g.focus6, g.focus7, g.focus8,
            g.focus9},
       json(std::vector<std::string>(10, ""))},
      {"firetime", g.firetime, 180},
      {"firetime2", g.firetime2, 180},
      {"weaponauto", g.weaponauto, false},
      {"weaponauto2", g.weaponauto2, false},
      {"firing", g.firing, false},
      {"tellweapon", g.tellweapon, ""},
      {"zombie", g.zombie, false},
      {"reloading", g.reloading, false},
      {"oldw", g.oldw, -1},
      {"drawing", g.drawing, false},
      {"drawtime", g.drawtime, 0},
      {"candraw", g.candraw, true},
      {"getknife", g.getknife, false},
      {"aim", g.aim, 0},
      {"aim_mode", g.aim_mode, 1},
      {"maxaim", g.maxaim, 0},
      {"stopaim", g.stopaim, 0},
      {"died", g.died, false},
      {"cannotexit", g.cannotexit, false},
      {"cannotexittime", g.cannotexittime, 0},
      {"near2", g.near2, false},
      {"firedevice", g.firedevice, 0},
      // inventory
      {"inv", g.inv.size(), 0},
      {"invmenu", g.invmenu, false},
      {"invpos", g.invpos, 0},
      {"invcategory", g.invcategory, "weapons"},
      {"favoriitem", g.favoriitem, ""},
      {"favoriitem2", g.favoriitem2, ""},
      {"invcategories", g.invcategories.size(), 0},
      // account and connection
      {"connected", g.connected, false},
      {"creating", g.creating, false},
      {"name", g.name, ""},
      {"password", g.password, ""},
      {"savemail", g.savemail, ""},
      {"compid", g.compid, ""},
      {"admin", g.admin, false},
      {"builder", g.builder, false},
      {"ingroup", g.ingroup, false},
      {"incommunity", g.incommunity, false},
      {"reply", g.reply, ""},
      {"should_watch", g.should_watch, false},
      {"matchteam", g.matchteam, ""},
      {"exiting", g.exiting, false},
      {"chat", g.chat, true},
      {"x", g.x, false},
      {"inthegame", g.inthegame, false},
      {"watching", g.watching, ""},
      {"lastteam", g.lastteam, ""},
      {"pinging", g.pinging, false},
      {"e.type", g.e.type, 0},
      // tracking
      {"trackx", g.trackx, -1},
      {"tracky", g.tracky, -1},
      {"trackz", g.trackz, -1},
      {"tracked", g.tracked, false},
      {"autotrack", g.autotrack, 0},
      {"trackplayer", g.trackplayer, ""},
      // sound and music
      {"hrtf", g.hrtf, 1},
      {"mastervolume", g.mastervolume, 1.1},
      {"mastervolume2", g.mastervolume2, 1.1},
      {"awindow", g.awindow, 1},
      {"muted", g.muted, false},
      {"menumusvol", g.menumusvol, -30},
      {"mus", g.mus != nullptr, false},
      {"mapmusicoldversion", g.mapmusicoldversion, -25},
      {"musicplayinthemap", g.musicplayinthemap, 1},
      {"soundcard", g.soundcard.has_value(), false},
      {"playmusic", g.playmusic, false},
      {"signbeepsound", g.signbeepsound, 1},
      {"playlogo", g.playlogo, 1},
      {"playcanlogo", g.playcanlogo, 1},
      // voice
      {"recording", g.recording.load(), false},
      {"recording2", g.recording2.load(), false},
      {"vcdata", g.vcdata.has_value(), false},
      {"vcdata2", g.vcdata2.has_value(), false},
      {"voicechat", g.voicechat, 1},
      {"voicechat2", g.voicechat2, 1},
      {"samplerate", g.samplerate.load(), 48000},
      {"bitrate", g.bitrate, 32000},
      {"complexity", g.complexity, 0},
      {"inputdevice", g.inputdevice, 0},
      {"volumeg", g.volumeg.load(), 50},
      {"playervolumes", g.playervolumes.read([](const auto& m) { return m.size(); }), 0},
      {"push", g.push, 0},
      {"push2", g.push2, 0},
      {"listen", g.listen, 0},
      {"voicechatwho", g.voicechatwho, "sameteam"},
      {"voicechatmap", g.voicechatmap, 1},
      {"voicechatfriend", g.voicechatfriend, 0},
      {"voicechatteam", g.voicechatteam, 0},
      {"voicechatgroup", g.voicechatgroup, 0},
      {"pa", g.pa != nullptr, false},
      // options sent at match entry
      {"near", g.near, 1},
      {"scope", g.scope, 1},
      {"killcounter", g.killcounter, 1},
      {"itembeep", g.itembeep, 1},
      {"charvoice", g.charvoice, 1},
      {"sameteambots", g.sameteambots, 1},
      {"sameteamplayers", g.sameteamplayers, 1},
      {"differentteambots", g.differentteambots, 1},
      {"differentteamplayers", g.differentteamplayers, 1},
      {"samegroupplayers", g.samegroupplayers, 1},
      {"differentgroupplayers", g.differentgroupplayers, 1},
      {"sound", g.sound, 1},
      {"steam", g.steam, 0},
      {"cache", g.cache, 1},
      // language
      {"lang", g.lang, "en"},
      {"lngdata", g.lngdata, ""},
      {"transcache", g.transcache.size(), 0},
      {"buffersourcelang", g.buffersourcelang, ""},
      {"should_translate", g.should_translate.load(), false},
      {"sendsourcelang", g.sendsourcelang.load(), ""},
      {"sendtargetlang", g.sendtargetlang.load(), ""},
      {"buffertargetlang", g.buffertargetlang, ""},
      // input
      {"usemouse", g.usemouse, 1},
      {"mousex", g.mousex, 0},
      {"mousey", g.mousey, 0},
      {"last_spoken_text", g.last_spoken_text(), ""},
      {"jcontrols", g.jcontrols.size(), 0},
      {"charrepeat", g.charrepeat, 1},
      {"keytheme", g.keytheme, 1},
      {"interrupt", g.interrupt, 1},
      {"keylist", text_list(g.keylist), json::array()},
      {"keys_held", text_list(g.keys_held), json::array()},
      {"crepeat", g.crepeat, 1},
      {"lastchar", g.lastchar, ""},
      {"sticks", text_list(g.sticks), json::array()},
      {"left_button_down", g.left_button_down, false},
      {"right_button_down", g.right_button_down, false},
      {"left_button_pressed", g.left_button_pressed, false},
      {"right_button_pressed", g.right_button_pressed, false},
      // message buffers and first run
      {"buffers", g.buffers.size(), 0},
      {"bufferpos", g.bufferpos, 0},
      {"buffersave", g.buffersave, 1},
      {"bufferlog", g.bufferlog, 0},
      {"onlinemsg", g.onlinemsg, 1},
      {"web_message", g.web_message, ""},
      {"motdhash", g.motdhash, ""},
      {"rules3", g.rules3, 0},
      {"privacy", g.privacy, 0},
      {"tutorial", g.tutorial, 0},
      {"ucd", g.ucd, 0},
      {"p1", text_list(g.p1), json::array()},
      {"p2", text_list(g.p2), json::array()},
      {"p3", text_list(g.p3), json::array()},
      {"p4", g.p4.size(), 0},
      // media player
      {"media_player", g.media_player != nullptr, false},
      {"video_urls", text_list(g.video_urls), json::array()},
      {"video_index", g.video_index, -1},
      {"paused", g.paused, false},
      // window fields and constants
      {"shouldsetcaption", g.shouldsetcaption, false},
      {"shouldsetcaption2", g.shouldsetcaption2, false},
      {"captiontoset", g.captiontoset, ""},
      {"text_ctrl", g.text_ctrl != nullptr, false},
      {"label", g.label != nullptr, false},
      {"window_handle", g.window_handle != nullptr, false},
      {"tempframe", g.tempframe != nullptr, false},
      {"templabel", g.templabel != nullptr, false},
      {"app", g.app != nullptr, false},
      {"playeds", g.playeds.size(), 0},
      {"ver", g.ver, "1.5.5"},
  };
  // EXPECT, not ASSERT, lets one run report each wrong field, and the name is printed because the
  // values alone would not tell which it was. Doubles are compared exactly: mastervolume is
  // expected as the double 1.1, so storing it as float would widen to about 1.10000002 and fail.
  for (const auto& row : table) EXPECT_EQ(row.actual, row.expected) << row.field;

  // Json arrays compare element by element, so each constant is tied to its place. Backward is 2
  // and Forward is 3; swapping those two values would fail here though the set of numbers stays
  // the same.
  EXPECT_EQ(json({g.Left, g.Right, g.Backward, g.Forward, g.Up, g.Down}), json({0, 1, 2, 3, 4, 5}));
  // firedevice starts at 0 in the table above, which is FIRE_DEVICE_DEFAULT; renumbering these
  // constants would change what that start value selects.
  EXPECT_EQ(json({g.FIRE_DEVICE_DEFAULT, g.FIRE_DEVICE_MOUSE, g.FIRE_DEVICE_KEYBOARD}), json({0, 1, 2}));
}

TEST(StartValues, SettingsStoreLivesInTheApplicationDataFolder) {
  testsupport::settings_dir settings;
  build_globals();
  // The temporary folder is made before the build because the store's path is expected to lie in
  // it. This check ties the path to the folder of this test and the next one ties it to
  // DIRECTORY_APPDATA(), so together they show that the function follows settings_dir and that the
  // store is not placed in the real user's folder.
  EXPECT_EQ(g.sd.path(), settings.path().string() + "/brellworks/kalvora/settings.dat");
  EXPECT_EQ(g.sd.path(), DIRECTORY_APPDATA() + "/brellworks/kalvora/settings.dat");
}

TEST(StartValues, ModuleFilesAreListedInOrder) {
  testsupport::settings_dir settings;
  build_globals();
  // The order is part of what is tested, since name i is compared with pyds[i] at the end. A
  // module added to the record's list needs its name at the same position here and a new count
  // below.
  const std::vector<std::string> names = {
      "kalvora",  "ticket_dialogs", "joystick",    "internet",     "audio",
      "buffer",   "cid",            "constants",   "dlg",          "dlgplay",
      "door",     "downloader",     "events",      "file_directories", "globals",
      "inventory", "key_hold",      "map",         "menu",         "sorvel",
      "Miscellaneous", "net",       "network",     "oal",          "pack_file",
      "player",   "rotation",       "savedata",    "security",     "sound",
      "sound_pool", "sound_positioning", "source", "speech",       "timer",
      "translation", "updater",     "variable_management", "vector", "input",
      "sign",     "moving_sound_client_handler"};
  // The fixed count guards the list above: with a comma left out, two neighbouring literals join
  // into one and the list gets shorter while the code still compiles.
  ASSERT_EQ(names.size(), 42u);
  // ASSERT is needed because front() on an empty list, or pyds[i] past its end, would be undefined
  // behaviour.
  ASSERT_EQ(g.pyds.size(), names.size());
  // Every entry is the name, the one platform tag of this build and the
  // module extension.
  const std::string& first = g.pyds.front();
  // The suffix is what is left of the first entry once the 7 letters of its name are cut off, so a
  // tag of abi would give .abi.so. Taking it from the record keeps the platform's tag out of the
  // test. substr throws if the entry is shorter than 7 characters, which fails the test too.
  const std::string suffix = first.substr(std::string("kalvora").size());
  // rfind with start 0 can match only at the very front, so this is a starts-with check. It also
  // makes sure that the suffix begins with a dot.
  ASSERT_EQ(first.rfind("kalvora.", 0), 0u);
  // The length is checked first: on a suffix shorter than 3 the subtraction would wrap round and
  // substr would throw. More than 4 also leaves room for a tag between the first dot and the
  // extension; a bare .so has only 3 characters.
  ASSERT_TRUE(suffix.size() > 4 && suffix.substr(suffix.size() - 3) == ".so") << suffix;
  // Entry 0 matches by the way the suffix was made; the others show that the order is right and
  // that the whole list shares one tag. For i = 1 the expected text is ticket_dialogs followed by
  // the suffix.
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(g.pyds[i], names[i] + suffix) << i;
}

TEST(StartValues, LanguageKeyComesFromTheSettingsNotTheCode) {
  testsupport::settings_dir settings;
  // The variable is set before the build so that the record can find it there. The 1 makes setenv
  // replace a value already in the environment, so the result does not depend on the machine that
  // runs the test.
  setenv("KALVORA_LANG_KEY", "abc123", 1);
  build_globals();
  EXPECT_EQ(g.langkey, "abc123");
}

}  // namespace
