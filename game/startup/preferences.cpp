#include "game/startup/preferences.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <string>
#include <utility>

#include "engine/sound/sound.h"
#include "engine/speech/dlg.h"
#include "engine/util/constants.h"
#include "engine/util/security.h"
#include "globals/globals.h"

using nlohmann::json;

namespace {

// Settings come from a file the player (or a damaged disk) may have
// changed. A value of the wrong kind is treated as absent: the field keeps
// what it had and start-up goes on.
void ignored(const std::string& key, const char* wanted) {
  std::cerr << "settings: ignoring \"" << key << "\": not " << wanted << "\n";
}

bool whole_number(const json& v) { return v.is_number() || v.is_boolean(); }

// A stored number as an int the way the store's readn makes it: truncated,
// held inside the int range (1e300 must not be undefined behaviour), NaN 0.
int clamped_int(const json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  const double d = std::trunc(v.get<double>());
  if (std::isnan(d)) return 0;
  if (d <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (d >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(d);
}

// A number setting read as a number. Whole numbers and fractions alike are
// truncated as the store's readn does; anything else is left alone. True
// when the field was assigned, so the steps that follow a read are skipped
// for a value treated as absent.
template <class Field>
bool read_number(const std::string& key, Field& field) {
  if (!g.sd.exists(key)) return false;
  const json v = g.sd.read(key);
  if (!whole_number(v)) {
    ignored(key, "a number");
    return false;
  }
  field = g.sd.readn(key);
  return true;
}

void read_text(const std::string& key, std::string& field) {
  if (!g.sd.exists(key)) return;
  const json v = g.sd.read(key);
  if (!v.is_string()) return ignored(key, "a text");
  field = v.get<std::string>();
}

// Keys read with a plain read although they hold numbers: the value is used
// as it was stored.
void read_stored_number(const std::string& key, int& field) {
  if (!g.sd.exists(key)) return;
  const json v = g.sd.read(key);
  if (!whole_number(v)) return ignored(key, "a number");
  field = clamped_int(v);
}

void read_soundcard() {
  if (!g.sd.exists("soundcard")) return;
  const json v = g.sd.read("soundcard");
  if (v.is_null())
    g.soundcard.reset();
  else if (v.is_string())
    g.soundcard = v.get<std::string>();
  else
    return ignored("soundcard", "a text");
  constants::soundcard = g.soundcard;
}

void read_playervolumes() {
  if (!g.sd.exists("playervolumes")) return;
  const json v = g.sd.read("playervolumes");
  if (!v.is_object()) return ignored("playervolumes", "a mapping");
  ordered_map<std::string, int> volumes;
  for (const auto& [name, volume] : v.items()) {
    if (!whole_number(volume)) return ignored("playervolumes", "a mapping of numbers");
    volumes[name] = clamped_int(volume);
  }
  g.playervolumes = std::move(volumes);
}

void read_mastervolume() {
  // On a first start the listener takes the start value too, so what is
  // heard and what the first save stores are one value.
  if (!g.sd.exists("mastervolume2")) {
    if (listener) listener->_set_gain(static_cast<float>(g.mastervolume2));
    return;
  }
  const json v = g.sd.read("mastervolume2");
  if (!v.is_number() || !std::isfinite(v.get<double>())) return ignored("mastervolume2", "a number");
  g.mastervolume2 = g.sd.readf("mastervolume2");
  g.mastervolume = g.mastervolume2;
  if (listener) listener->_set_gain(static_cast<float>(g.mastervolume2));
}

void read_jcontrols() {
  if (!g.sd.exists("jcontrols")) return;
  const json v = g.sd.read("jcontrols");
  if (!v.is_string()) return ignored("jcontrols", "a JSON text");
  const json decoded = json::parse(v.get<std::string>(), nullptr, false);
  if (!decoded.is_object()) return ignored("jcontrols", "a JSON object");
  ordered_map<std::string, int> controls;
  for (const auto& [action, button] : decoded.items()) {
    if (!button.is_number_integer()) return ignored("jcontrols", "a mapping of button numbers");
    controls[action] = button.get<int>();
  }
  g.jcontrols = std::move(controls);
}

void read_password() {
  if (!g.sd.exists("password")) return;
  const json v = g.sd.read("password");
  if (!v.is_string()) return ignored("password", "a text");
  g.password = unprotect_password(v.get<std::string>());
}

template <class T>
T atomic_read_number(const std::string& key, std::atomic<T>& field) {
  T value = field;
  read_number(key, value);
  field = value;
  return value;
}

json jcontrols_text() {
  json object = json::object();
  for (const auto& [action, button] : g.jcontrols) object[action] = button;
  return object.dump();
}

json playervolumes_value() {
  return g.playervolumes.read([](const auto& volumes) {
    json object = json::object();
    for (const auto& [name, volume] : volumes) object[name] = volume;
    return object;
  });
}

// Said once until the file reads again: start-up reads the settings twice.
bool unreadable_said = false;

constexpr const char* starts_on_defaults =
    "Your settings could not be read, so the game starts with the default settings. ";

void report_unreadable_settings() {
  if (unreadable_said) return;
  unreadable_said = true;
  report_problem(std::string(starts_on_defaults) + "Nothing is saved over them until they can be read again.");
}

bool last_save_failed = false;
// A failed save is said once until a save succeeds again: the volume keys
// save on every press.
bool unsaved_said = false;

// Set while the settings menu saves a change: it says the failure itself,
// after the entry's new value, which would otherwise cut this short.
bool menu_tells_unsaved = false;

void tell_unsaved() {
  if (unsaved_said) return;
  unsaved_said = true;
  if (!menu_tells_unsaved) report_problem(settings_not_saved);
}

void saved(bool ok, const std::string& why) {
  last_save_failed = !ok;
  if (ok) {
    unsaved_said = false;
    return;
  }
  std::cerr << "settings: not saved: " << why << "\n";
  tell_unsaved();
}

// A damaged file was moved aside and the game starts on defaults: the
// player, who would otherwise meet the first-start questions with no
// account, hears why and where the old file is.
void report_damaged_settings(const std::string& kept_as) {
  report_problem(starts_on_defaults +
                 (kept_as.empty() ? std::string("The damaged settings file was ignored.")
                                  : "The damaged settings file was kept as " + kept_as + "."));
}

}  // namespace

bool settings_unsaved() { return last_save_failed; }

unsaved_told_by_caller::unsaved_told_by_caller() : outer_(std::exchange(menu_tells_unsaved, true)) {}
unsaved_told_by_caller::~unsaved_told_by_caller() { menu_tells_unsaved = outer_; }

void report_settings_unwritable(const std::string& folder) {
  std::cerr << "settings: the folder " << folder << " cannot be written\n";
  tell_unsaved();
}

void readprefs() {
  if (g.sd.load())
    unreadable_said = false;
  else if (!g.sd.unreadable().empty())
    report_unreadable_settings();
  else
    report_damaged_settings(g.sd.damaged_kept_as());
  read_number("charvoice", g.charvoice);
  read_number("aim_mode", g.aim_mode);
  read_number("sonar", g.sonar);
  read_number("itembeep", g.itembeep);
  read_number("yavaslat", g.yavaslat);
  read_number("sound", g.sound);
  read_soundcard();
  read_number("privacy", g.privacy);
  read_number("listen", g.listen);
  read_number("sameteambots", g.sameteambots);
  read_number("sameteamplayers", g.sameteamplayers);
  read_number("differentteambots", g.differentteambots);
  read_number("differentteamplayers", g.differentteamplayers);
  read_number("differentgroupplayers", g.differentgroupplayers);
  read_number("samegroupplayers", g.samegroupplayers);
  read_number("ucd", g.ucd);
  if (read_number("steam2", g.steam)) constants::steam = g.steam;
  if (read_number("cache", g.cache)) constants::cache = g.cache;
  read_number("qturn", g.qturn);
  read_number("fastwalk", g.fastwalk);
  read_number("rules3", g.rules3);
  read_number("speakfacing", g.speakfacing);
  read_number("charrepeat", g.charrepeat);
  read_number("speakdegree", g.speakdegree);
  read_number("tutorial", g.tutorial);
  read_playervolumes();
  read_mastervolume();
  read_number("buffersave", g.buffersave);
  read_number("signbeepsound", g.signbeepsound);
  read_number("mapmusicoldversion", g.mapmusicoldversion);
  read_number("keytheme", g.keytheme);
  read_jcontrols();
  read_number("stopaim", g.stopaim);
  read_text("favoriitem", g.favoriitem);
  read_text("favoriitem2", g.favoriitem2);
  read_number("inputdevice", g.inputdevice);
  read_number("complexity", g.complexity);
  read_text("voicechatwho", g.voicechatwho);
  read_number("voicechatteam", g.voicechatteam);
  read_number("voicechatmap", g.voicechatmap);
  read_number("voicechatgroup", g.voicechatgroup);
  read_number("voicechatfriend", g.voicechatfriend);
  read_number("push", g.push);
  read_number("push2", g.push2);
  read_text("lang", g.lang);
  read_number("bitrate", g.bitrate);
  atomic_read_number("volume", g.volumeg);
  atomic_read_number("samplerate", g.samplerate);
  read_text("web_message", g.web_message);
  read_text("name", g.name);
  read_text("buffersourcelang", g.buffersourcelang);
  read_text("buffertargetlang", g.buffertargetlang);
  {
    std::string lang = g.sendsourcelang;
    read_text("sendsourcelang", lang);
    g.sendsourcelang = lang;
    lang = g.sendtargetlang;
    read_text("sendtargetlang", lang);
    g.sendtargetlang = lang;
  }
  read_text("savemail", g.savemail);
  read_stored_number("menumusvol", g.menumusvol);
  read_text("g.focus0", g.focus0);
  read_text("g.focus9", g.focus9);
  read_text("g.focus8", g.focus8);
  read_text("g.focus7", g.focus7);
  read_text("g.focus6", g.focus6);
  read_text("g.focus5", g.focus5);
  read_text("g.focus4", g.focus4);
  read_text("g.focus3", g.focus3);
  read_text("g.focus2", g.focus2);
  read_stored_number("near", g.near);
  read_stored_number("interrupt", g.interrupt);
  read_password();
  read_number("usehrtf", g.hrtf);
  read_number("awindow", g.awindow);
  read_number("scope", g.scope);
  read_number("musicplayinthemap", g.musicplayinthemap);
  read_number("turningtimeelapsing", g.turningtimeelapsing);
  read_number("usesub", g.usesub);
  read_number("killcounter", g.killcounter);
  read_number("onlinemsg", g.onlinemsg);
  read_number("usemouse", g.usemouse);
  if (read_number("bufferlog", g.bufferlog) && listener) listener->hrtf = 2;
}

void writeprefs() {
  auto& sd = g.sd;
  sd.add("name", g.name);
  constants::cache = g.cache;
  sd.add("itembeep", g.itembeep);
  sd.add("soundcard", g.soundcard ? json(*g.soundcard) : json(nullptr));
  sd.add("aim_mode", g.aim_mode);
  sd.add("sonar", g.sonar);
  sd.add("charvoice", g.charvoice);
  sd.add("privacy", g.privacy);
  sd.add("sound", g.sound);
  sd.add("sameteambots", g.sameteambots);
  sd.add("sameteamplayers", g.sameteamplayers);
  sd.add("differentteambots", g.differentteambots);
  sd.add("differentteamplayers", g.differentteamplayers);
  sd.add("samegroupplayers", g.samegroupplayers);
  sd.add("differentgroupplayers", g.differentgroupplayers);
  sd.add("buffersourcelang", g.buffersourcelang);
  sd.add("buffertargetlang", g.buffertargetlang);
  sd.add("sendsourcelang", g.sendsourcelang.load());
  sd.add("sendtargetlang", g.sendtargetlang.load());
  sd.add("favoriitem", g.favoriitem);
  sd.add("favoriitem2", g.favoriitem2);
  sd.add("qturn", g.qturn);
  sd.add("ucd", g.ucd);
  sd.add("yavaslat", g.yavaslat);
  sd.add("steam2", g.steam);
  sd.add("cache", g.cache);
  sd.add("rules3", g.rules3);
  sd.add("fastwalk", g.fastwalk);
  sd.add("speakdegree", g.speakdegree);
  sd.add("charrepeat", g.charrepeat);
  sd.add("speakfacing", g.speakfacing);
  sd.add("tutorial", g.tutorial);
  sd.add("playervolumes", playervolumes_value());
  sd.add("signbeepsound", g.signbeepsound);
  sd.add("buffersave", g.buffersave);
  // As the player set it (menu or volume keys), not the listener's gain:
  // with no sound device open that stays at its default, and while the
  // window is in the background it is muted to near zero.
  sd.add("mastervolume2", g.mastervolume2);
  sd.add("stopaim", g.stopaim);
  sd.add("keytheme", g.keytheme);
  sd.add("voicechatteam", g.voicechatteam);
  sd.add("voicechatmap", g.voicechatmap);
  sd.add("voicechatgroup", g.voicechatgroup);
  sd.add("voicechatfriend", g.voicechatfriend);
  sd.add("bitrate", g.bitrate);
  sd.add("mapmusicoldversion", g.mapmusicoldversion);
  sd.add("inputdevice", g.inputdevice);
  sd.add("volume", g.volumeg.load());
  sd.add("complexity", g.complexity);
  sd.add("jcontrols", jcontrols_text());
  sd.add("voicechatwho", g.voicechatwho);
  sd.add("samplerate", g.samplerate.load());
  sd.add("lang", g.lang);
  sd.add("web_message", g.web_message);
  sd.add("listen", g.listen);
  sd.add("push", g.push);
  sd.add("push2", g.push2);
  sd.add("scope", g.scope);
  sd.add("turningtimeelapsing", g.turningtimeelapsing);
  sd.add("musicplayinthemap", g.musicplayinthemap);
  sd.add("menumusvol", g.menumusvol);
  sd.add("savemail", g.savemail);
  try {
    const json stored = sd.read("password");
    sd.add("password", protect_password_keeping(g.password, stored.is_string() ? stored.get<std::string>() : ""));
  } catch (const std::runtime_error& error) {
    // Without its key the password cannot be stored; nothing is written.
    return saved(false, error.what());
  }
  sd.add("g.focus2", g.focus2);
  sd.add("g.focus3", g.focus3);
  sd.add("g.focus4", g.focus4);
  sd.add("g.focus5", g.focus5);
  sd.add("g.focus6", g.focus6);
  sd.add("g.focus7", g.focus7);
  sd.add("g.focus8", g.focus8);
  sd.add("g.focus9", g.focus9);
  sd.add("g.focus0", g.focus0);
  sd.add("interrupt", g.interrupt);
  sd.add("near", g.near);
  sd.add("onlinemsg", g.onlinemsg);
  sd.add("awindow", g.awindow);
  sd.add("usesub", g.usesub);
  sd.add("killcounter", g.killcounter);
  sd.add("usemouse", g.usemouse);
  sd.add("usehrtf", g.hrtf);
  sd.add("bufferlog", g.bufferlog);
  saved(sd.save(), "the settings file could not be written");
}

bool int_to_bool(const json& num) {
  if (num.is_boolean()) return num.get<bool>();
  return num.is_number() && num.get<double>() == 1.0;
}

int bool_to_string_to_number(const json& b) { return int_to_bool(b) ? 1 : 0; }
