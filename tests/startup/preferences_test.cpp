#include <cmath>
#include <limits>
#include <functional>
#include <memory>
#include <set>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "engine/sound/sound.h"
#include "engine/util/constants.h"
#include "game/startup/preferences.h"
#include "globals/globals.h"
#include "tests/startup/startup_fixture.h"

using nlohmann::json;

namespace {

class preferences_test : public startup_test {
 protected:
  json settings_file() const {
    return json::parse(testsupport::read_file(settings_folder() / "settings.dat"), nullptr, false);
  }
  void write_settings(const json& store) {
    testsupport::write_file(settings_folder() / "settings.dat", store.dump());
  }
};

// The whole-number settings: store key and field.
struct number_key {
  const char* key;
  int globals_t::*field;
};

std::vector<number_key> number_keys() {
  return {
      {"charvoice", &globals_t::charvoice},
      {"aim_mode", &globals_t::aim_mode},
      {"sonar", &globals_t::sonar},
      {"itembeep", &globals_t::itembeep},
      {"yavaslat", &globals_t::yavaslat},
      {"sound", &globals_t::sound},
      {"privacy", &globals_t::privacy},
      {"listen", &globals_t::listen},
      {"sameteambots", &globals_t::sameteambots},
      {"sameteamplayers", &globals_t::sameteamplayers},
      {"differentteambots", &globals_t::differentteambots},
      {"differentteamplayers", &globals_t::differentteamplayers},
      {"differentgroupplayers", &globals_t::differentgroupplayers},
      {"samegroupplayers", &globals_t::samegroupplayers},
      {"ucd", &globals_t::ucd},
      {"steam2", &globals_t::steam},
      {"cache", &globals_t::cache},
      {"qturn", &globals_t::qturn},
      {"fastwalk", &globals_t::fastwalk},
      {"rules3", &globals_t::rules3},
      {"speakfacing", &globals_t::speakfacing},
      {"charrepeat", &globals_t::charrepeat},
      {"speakdegree", &globals_t::speakdegree},
      {"tutorial", &globals_t::tutorial},
      {"buffersave", &globals_t::buffersave},
      {"signbeepsound", &globals_t::signbeepsound},
      {"mapmusicoldversion", &globals_t::mapmusicoldversion},
      {"keytheme", &globals_t::keytheme},
      {"stopaim", &globals_t::stopaim},
      {"inputdevice", &globals_t::inputdevice},
      {"complexity", &globals_t::complexity},
      {"push", &globals_t::push},
      {"push2", &globals_t::push2},
      {"bitrate", &globals_t::bitrate},
      {"menumusvol", &globals_t::menumusvol},
      {"near", &globals_t::near},
      {"interrupt", &globals_t::interrupt},
      {"usehrtf", &globals_t::hrtf},
      {"awindow", &globals_t::awindow},
      {"scope", &globals_t::scope},
      {"musicplayinthemap", &globals_t::musicplayinthemap},
      {"turningtimeelapsing", &globals_t::turningtimeelapsing},
      {"usesub", &globals_t::usesub},
      {"killcounter", &globals_t::killcounter},
      {"onlinemsg", &globals_t::onlinemsg},
      {"usemouse", &globals_t::usemouse},
      {"bufferlog", &globals_t::bufferlog},
  };
}

struct text_key {
  const char* key;
  std::string globals_t::*field;
};

std::vector<text_key> text_keys() {
  return {
      {"favoriitem", &globals_t::favoriitem},
      {"favoriitem2", &globals_t::favoriitem2},
      {"voicechatwho", &globals_t::voicechatwho},
      {"lang", &globals_t::lang},
      {"web_message", &globals_t::web_message},
      {"name", &globals_t::name},
      {"buffersourcelang", &globals_t::buffersourcelang},
      {"buffertargetlang", &globals_t::buffertargetlang},
      {"savemail", &globals_t::savemail},
      {"g.focus0", &globals_t::focus0},
      {"g.focus2", &globals_t::focus2},
      {"g.focus3", &globals_t::focus3},
      {"g.focus4", &globals_t::focus4},
      {"g.focus5", &globals_t::focus5},
      {"g.focus6", &globals_t::focus6},
      {"g.focus7", &globals_t::focus7},
      {"g.focus8", &globals_t::focus8},
      {"g.focus9", &globals_t::focus9},
      {"password", &globals_t::password},
  };
}

// The 78 keys a write stores.
const std::set<std::string> all_keys = {
    "name", "itembeep", "soundcard", "aim_mode", "sonar", "charvoice", "privacy", "sound",
    "sameteambots", "sameteamplayers", "differentteambots", "differentteamplayers", "samegroupplayers",
    "differentgroupplayers", "buffersourcelang", "buffertargetlang", "sendsourcelang", "sendtargetlang",
    "favoriitem", "favoriitem2", "qturn", "ucd", "yavaslat", "steam2", "cache", "rules3", "fastwalk",
    "speakdegree", "charrepeat", "speakfacing", "tutorial", "playervolumes", "signbeepsound", "buffersave",
    "mastervolume2", "stopaim", "keytheme", "voicechatteam", "voicechatmap", "voicechatgroup",
    "voicechatfriend", "bitrate", "mapmusicoldversion", "inputdevice", "volume", "complexity", "jcontrols",
    "voicechatwho", "samplerate", "lang", "web_message", "listen", "push", "push2", "scope",
    "turningtimeelapsing", "musicplayinthemap", "menumusvol", "savemail", "password", "g.focus2", "g.focus3",
    "g.focus4", "g.focus5", "g.focus6", "g.focus7", "g.focus8", "g.focus9", "g.focus0", "interrupt", "near",
    "onlinemsg", "awindow", "usesub", "killcounter", "usemouse", "usehrtf", "bufferlog"};

// Gives every read setting a value unlike its start value (or, with
// `other`, a second such value), so a key read into the wrong field or not
// read at all shows.
void set_every_setting(bool other) {
  const int base = other ? 5000 : 1000;
  int n = 0;
  for (const auto& k : number_keys()) (g.*k.field) = base + n++;
  for (const auto& k : text_keys()) (g.*k.field) = std::string(other ? "other " : "kept ") + k.key + " \xc3\xa9";
  g.soundcard = other ? std::optional<std::string>() : std::optional<std::string>("USB headset");
  g.sendsourcelang = other ? "xx" : "tr";
  g.sendtargetlang = other ? "yy" : "de";
  g.volumeg = base + 91;
  g.samplerate = other ? 8000 : 24000;
  g.playervolumes = ordered_map<std::string, int>{{other ? "x" : "ann", other ? 1 : 40}, {"bob", other ? 2 : 100}};
  g.jcontrols = ordered_map<std::string, int>{{"fire", other ? 9 : 3}, {"jump", other ? 8 : 0}};
}

}  // namespace

// Every key goes out under its own spelling and comes back into its field.
TEST_F(preferences_test, write_then_read_gives_every_setting_back) {
  listener = std::make_unique<Listener>();
  g.mastervolume = g.mastervolume2 = 0.7;
  listener->_set_gain(0.7f);
  g.muted = false;
  set_every_setting(false);
  writeprefs();

  const json file = settings_file();
  ASSERT_TRUE(file.is_object());
  std::set<std::string> written;
  for (const auto& [key, value] : file.items()) written.insert(key);
  EXPECT_EQ(written, all_keys);
  EXPECT_EQ(file["steam2"], 1000 + 15);
  EXPECT_EQ(file["volume"], 1091);
  EXPECT_TRUE(file["jcontrols"].is_string());
  EXPECT_EQ(json::parse(file["jcontrols"].get<std::string>()), (json{{"fire", 3}, {"jump", 0}}));
  EXPECT_EQ(file["playervolumes"], (json{{"ann", 40}, {"bob", 100}}));

  set_every_setting(true);
  g.mastervolume = g.mastervolume2 = 0.2;
  readprefs();

  int n = 0;
  for (const auto& k : number_keys()) EXPECT_EQ((g.*k.field), 1000 + n++) << k.key;
  for (const auto& k : text_keys()) EXPECT_EQ((g.*k.field), std::string("kept ") + k.key + " \xc3\xa9") << k.key;
  EXPECT_EQ(g.soundcard, std::optional<std::string>("USB headset"));
  EXPECT_EQ(constants::soundcard, std::optional<std::string>("USB headset"));
  EXPECT_EQ(constants::steam, 1015);
  EXPECT_EQ(constants::cache, 1016);
  EXPECT_EQ(std::string(g.sendsourcelang), "tr");
  EXPECT_EQ(std::string(g.sendtargetlang), "de");
  EXPECT_EQ(g.volumeg, 1091);
  EXPECT_EQ(g.samplerate, 24000);
  EXPECT_TRUE((g.playervolumes == ordered_map<std::string, int>{{"ann", 40}, {"bob", 100}}));
  EXPECT_EQ(g.jcontrols, (ordered_map<std::string, int>{{"fire", 3}, {"jump", 0}}));
  EXPECT_NEAR(g.mastervolume2, 0.7, 1e-6);
  EXPECT_NEAR(g.mastervolume, 0.7, 1e-6);
}

// The settings menu offers and saves the four voice chat switches: a start
// reads them back.
TEST_F(preferences_test, voice_chat_switches_are_read_back) {
  write_settings({{"voicechatteam", 1}, {"voicechatmap", 0}, {"voicechatgroup", 1}, {"voicechatfriend", 1}});
  readprefs();
  EXPECT_EQ(g.voicechatteam, 1);
  EXPECT_EQ(g.voicechatmap, 0);
  EXPECT_EQ(g.voicechatgroup, 1);
  EXPECT_EQ(g.voicechatfriend, 1);
}

TEST_F(preferences_test, password_is_never_stored_in_the_clear) {
  g.password = "correct horse battery staple";
  writeprefs();
  const std::string raw = testsupport::read_file(settings_folder() / "settings.dat");
  EXPECT_EQ(raw.find("correct horse"), std::string::npos);
  EXPECT_EQ(raw.find("battery"), std::string::npos);
  g.password = "";
  readprefs();
  EXPECT_EQ(g.password, "correct horse battery staple");
}

// An earlier version stored the password as it was: it is read unchanged
// and protected by the next write. The empty password stays empty.
TEST_F(preferences_test, clear_password_of_an_old_store_is_protected_on_the_next_write) {
  write_settings({{"password", "old clear secret"}});
  readprefs();
  EXPECT_EQ(g.password, "old clear secret");
  writeprefs();
  EXPECT_EQ(testsupport::read_file(settings_folder() / "settings.dat").find("old clear secret"), std::string::npos);

  g.password = "";
  writeprefs();
  g.password = "something";
  readprefs();
  EXPECT_EQ(g.password, "");
}

// A store that holds some keys changes only their fields; mastervolume2
// sets both master fields and the listener's gain.
TEST_F(preferences_test, partial_store_changes_only_its_fields) {
  listener = std::make_unique<Listener>();
  write_settings({{"mastervolume2", 0.5}, {"sonar", 1}, {"g.focus3", "medkit"}});
  readprefs();
  EXPECT_DOUBLE_EQ(g.mastervolume2, 0.5);
  EXPECT_DOUBLE_EQ(g.mastervolume, 0.5);
  EXPECT_NEAR(listener->_get_gain(), 0.5, 1e-6);
  EXPECT_EQ(g.sonar, 1);
  EXPECT_EQ(g.focus3, "medkit");
  // Everything else keeps its start value.
  EXPECT_EQ(g.charvoice, 1);
  EXPECT_EQ(g.mapmusicoldversion, -25);
  EXPECT_EQ(g.menumusvol, -30);
  EXPECT_EQ(g.samplerate, 48000);
  EXPECT_EQ(g.voicechatwho, "sameteam");
  EXPECT_EQ(g.lang, "en");
  EXPECT_EQ(g.focus2, "");
  EXPECT_FALSE(g.soundcard.has_value());
  EXPECT_EQ(g.hrtf, 1);
}

TEST_F(preferences_test, first_start_without_a_file_changes_nothing) {
  listener = std::make_unique<Listener>();
  listener->_set_gain(0.9f);
  constants::steam = 7;
  readprefs();
  EXPECT_EQ(constants::steam, 7);
  // A first start hears the master volume's start value (one value from the start).
  EXPECT_NEAR(listener->_get_gain(), g.mastervolume2, 1e-6);
  EXPECT_DOUBLE_EQ(g.mastervolume2, 1.1);
  EXPECT_EQ(g.rules3, 0);
  EXPECT_EQ(g.buffersave, 1);
}

// bufferlog present puts the listener's HRTF in the automatic mode,
// whatever usehrtf says; absent, the HRTF setting is left alone.
TEST_F(preferences_test, bufferlog_sets_the_listener_hrtf_only_when_present) {
  listener = std::make_unique<Listener>();
  listener->hrtf = 0;
  write_settings({{"usehrtf", 0}});
  readprefs();
  EXPECT_EQ(int(listener->hrtf), 0);
  write_settings({{"usehrtf", 0}, {"bufferlog", 0}});
  readprefs();
  EXPECT_EQ(int(listener->hrtf), 2);
  EXPECT_EQ(g.hrtf, 0);
}

// A value that does not decode is treated as absent, and the keys after it
// are still read.
TEST_F(preferences_test, values_that_do_not_decode_are_treated_as_absent) {
  struct bad_case {
    const char* key;
    json value;
  };
  const std::vector<bad_case> cases = {
      {"jcontrols", "{not json"},
      {"jcontrols", "[1, 2]"},
      {"jcontrols", R"({"fire": "left"})"},
      {"samplerate", "fast"},
      {"sonar", "on"},
      {"bitrate", json::array({1})},
      {"mastervolume2", "loud"},
      {"playervolumes", "ann=40"},
      {"name", 42},
      {"near", "yes"},
      // Their follow-up steps (outside module, listener) are skipped too.
      {"steam2", "on"},
      {"cache", json::object()},
      {"bufferlog", "on"},
  };
  listener = std::make_unique<Listener>();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    g.jcontrols = ordered_map<std::string, int>{{"fire", 4}};
    g.samplerate = 48000;
    g.sonar = 0;
    g.bitrate = 32000;
    g.mastervolume2 = 1.1;
    g.playervolumes = ordered_map<std::string, int>{};
    g.name = "kept";
    g.near = 1;
    g.usemouse = 1;
    constants::steam = 7;
    constants::cache = 8;
    listener->hrtf = 0;
    write_settings({{c.key, c.value}, {"usemouse", 0}});
    EXPECT_NO_THROW(readprefs());
    EXPECT_EQ(g.jcontrols, (ordered_map<std::string, int>{{"fire", 4}}));
    EXPECT_EQ(g.samplerate, 48000);
    EXPECT_EQ(g.sonar, 0);
    EXPECT_EQ(g.bitrate, 32000);
    EXPECT_DOUBLE_EQ(g.mastervolume2, 1.1);
    EXPECT_TRUE((g.playervolumes == ordered_map<std::string, int>{}));
    EXPECT_EQ(g.name, "kept");
    EXPECT_EQ(g.near, 1);
    EXPECT_EQ(constants::steam, 7);
    EXPECT_EQ(constants::cache, 8);
    EXPECT_EQ(int(listener->hrtf), 0);
    EXPECT_EQ(g.usemouse, 0);
  }
}

// A whole settings file that is not JSON at all starts from the defaults.
TEST_F(preferences_test, unreadable_settings_file_starts_from_start_values) {
  testsupport::write_file(settings_folder() / "settings.dat", "\x01\x02 garbage {");
  EXPECT_NO_THROW(readprefs());
  EXPECT_EQ(g.rules3, 0);
  EXPECT_EQ(g.samplerate, 48000);
}

// While the window is muted in the background the listener is near silent;
// the player's own volume is stored, not that.
TEST_F(preferences_test, background_mute_gain_is_not_stored_as_the_volume) {
  listener = std::make_unique<Listener>();
  g.mastervolume2 = 0.8;
  listener->_set_gain(1e-08f);
  g.muted = true;
  writeprefs();
  EXPECT_DOUBLE_EQ(settings_file()["mastervolume2"].get<double>(), 0.8);

  // Back in front, a volume key lowers it: that is what is stored.
  g.muted = false;
  g.mastervolume = g.mastervolume2 = 0.6;
  listener->_set_gain(0.6f);
  writeprefs();
  EXPECT_DOUBLE_EQ(settings_file()["mastervolume2"].get<double>(), 0.6);
}

TEST_F(preferences_test, empty_controller_map_is_written_as_an_empty_object) {
  g.jcontrols = {};
  writeprefs();
  EXPECT_EQ(settings_file()["jcontrols"], "{}");
}

TEST(preference_conversions, only_the_number_one_is_true) {
  const std::vector<std::pair<json, int>> cases = {
      {1, 1}, {1.0, 1}, {true, 1}, {0, 0}, {2, 0}, {false, 0}, {"1", 0}, {"true", 0}, {nullptr, 0}, {0.5, 0},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(int_to_bool(value), expected == 1) << value.dump();
    EXPECT_EQ(bool_to_string_to_number(value), expected) << value.dump();
  }
}

namespace {

int spoken_containing(const testsupport::speech_log& log, const std::string& part) {
  int n = 0;
  for (const auto& line : log.lines()) n += line.find(part) != std::string::npos;
  return n;
}

}  // namespace

// Settings that cannot be read hold the account: the player hears of it, the
// game starts on defaults and nothing is written over the file.
TEST_F(preferences_test, unreadable_settings_are_reported_and_never_written_over) {
  const std::string original = R"({"name": "bob", "rules3": 1})";
  testsupport::write_file(settings_folder() / "settings.dat", original);
  {
    testsupport::unreadable locked(settings_folder() / "settings.dat");
    EXPECT_NO_THROW(readprefs());
    EXPECT_NO_THROW(readprefs());
    g.name = "default";
    EXPECT_NO_THROW(writeprefs());
  }
  EXPECT_EQ(spoken_containing(speech_, "settings could not be read"), 1);
  EXPECT_EQ(testsupport::read_file(settings_folder() / "settings.dat"), original);
  EXPECT_FALSE(std::filesystem::exists(settings_folder() / "settings.dat.corrupt"));
}

// A damaged file is moved aside and the game starts on defaults: the player
// hears it, and where the old file is, once for start-up's two readings,
// instead of meeting the first-start questions with no word why.
TEST_F(preferences_test, damaged_settings_are_reported_with_where_the_old_file_was_kept) {
  const std::string damaged = R"({"name": "bob", "rules3": 1)";
  testsupport::write_file(settings_folder() / "settings.dat", damaged);
  EXPECT_NO_THROW(readprefs());
  EXPECT_NO_THROW(readprefs());
  const std::string kept = (settings_folder() / "settings.dat.corrupt").string();
  EXPECT_EQ(testsupport::read_file(kept), damaged);
  EXPECT_EQ(speech_.lines(), std::vector<std::string>{
                                 "Your settings could not be read, so the game starts with the default settings. "
                                 "The damaged settings file was kept as " + kept + "."});
}

// A save that fails (a read-only folder, a full disk) is told once and the
// game goes on; the next change saves again.
TEST_F(preferences_test, a_failed_save_is_reported_and_the_next_write_saves) {
  g.name = "ann";
  writeprefs();
  {
    testsupport::unreadable locked(settings_folder());
    g.name = "bob";
    EXPECT_NO_THROW(writeprefs());
    EXPECT_NO_THROW(writeprefs());
  }
  EXPECT_EQ(spoken_containing(speech_, "settings could not be saved"), 1);
  EXPECT_EQ(settings_file()["name"], "ann");
  writeprefs();
  EXPECT_EQ(settings_file()["name"], "bob");
}

// Numbers far outside the int range are held at its ends, as the store's
// readn holds them, instead of converting out of range.
TEST_F(preferences_test, huge_stored_numbers_are_held_inside_the_int_range) {
  write_settings({{"near", 1e300}, {"menumusvol", -1e300}, {"interrupt", 3.9},
                  {"playervolumes", {{"ann", 1e300}, {"bo", -7.5}}}});
  EXPECT_NO_THROW(readprefs());
  EXPECT_EQ(g.near, std::numeric_limits<int>::max());
  EXPECT_EQ(g.menumusvol, std::numeric_limits<int>::min());
  EXPECT_EQ(g.interrupt, 3);
  EXPECT_TRUE((g.playervolumes == ordered_map<std::string, int>{{"ann", std::numeric_limits<int>::max()}, {"bo", -7}}));
}

// A first start hears and stores the start value of the master volume, not
// the listener's own default.
TEST_F(preferences_test, first_start_listener_gain_is_the_master_volume) {
  listener = std::make_unique<Listener>();
  readprefs();
  EXPECT_NEAR(listener->_get_gain(), g.mastervolume2, 1e-6);
  writeprefs();
  EXPECT_NEAR(settings_file()["mastervolume2"].get<double>(), g.mastervolume2, 1e-6);
}

// Saving settings that did not change leaves the file alone, the protected
// password included (each protection draws a fresh nonce, so it would
// differ every time); a changed password is protected anew and reads back.
TEST_F(preferences_test, unchanged_settings_and_password_are_not_written_again) {
  const auto file = settings_folder() / "settings.dat";
  const auto inode = [&] {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  g.password = "first secret";
  writeprefs();
  const std::string stored = settings_file()["password"];
  ASSERT_TRUE(stored.starts_with("protected1:"));
  const ino_t written = inode();

  writeprefs();
  EXPECT_EQ(inode(), written);
  g.password = "";
  readprefs();
  EXPECT_EQ(g.password, "first secret");
  writeprefs();
  EXPECT_EQ(inode(), written) << "a start that reads and saves unchanged settings wrote them";
  EXPECT_EQ(settings_file()["password"], stored);

  g.password = "second secret";
  writeprefs();
  EXPECT_NE(inode(), written);
  EXPECT_NE(settings_file()["password"], stored);
  g.password = "";
  readprefs();
  EXPECT_EQ(g.password, "second secret");

  // The password forgotten (logged out): the stored one goes.
  g.password = "";
  writeprefs();
  EXPECT_EQ(settings_file()["password"], "");
}
