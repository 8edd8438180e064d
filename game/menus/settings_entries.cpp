#include "game/menus/settings_entries.h"

#include <atomic>
#include <exception>
#include <iostream>

#include "engine/sound/oal.h"
#include "engine/sound/sound.h"
#include "game/menus/settings_choices.h"
#include "game/request_text.h"
#include "globals/globals.h"

namespace {

// The server hears these at match entry; a change during a match is told
// in the same words, so the match follows it at once.
void tell_server(const std::string& request) {
  if (g.inthegame) send_request(request);
}
std::function<void()> tell_value(const char* keyword, int& field) {
  return [keyword, &field] { tell_server(request_text(keyword, field)); };
}
// An on/off option told by its own pair of words.
std::function<void()> tell_switch(const char* on, const char* off, int& field) {
  return [on, off, &field] {
    if (field == 1) tell_server(on);
    if (field == 0) tell_server(off);
  };
}

// A switch or number whose field is not a plain int.
setting_entry custom(const char* name, const char* label, setting_kind kind, std::function<double()> get,
                     std::function<void(double)> set) {
  setting_entry e;
  e.name = name;
  e.label = label;
  e.kind = kind;
  e.get = std::move(get);
  e.set = std::move(set);
  return e;
}

setting_entry toggle(const char* name, const char* label, int& field, std::function<void()> apply = {}) {
  setting_entry e = custom(
      name, label, setting_kind::toggle, [&field] { return field; },
      [&field](double v) { field = static_cast<int>(v); });
  e.apply = std::move(apply);
  return e;
}

// A switch the server hears under its own key, followed by its value.
setting_entry told(const char* name, const char* label, int& field) {
  return toggle(name, label, field, tell_value(name, field));
}

setting_entry number(const char* name, const char* label, int& field, double low, double high, double step,
                     std::function<void()> apply = {}) {
  setting_entry e = toggle(name, label, field, std::move(apply));
  e.kind = setting_kind::number;
  e.low = low;
  e.high = high;
  e.step = step;
  return e;
}

setting_entry choice(const char* name, const char* label, std::function<std::vector<setting_choice>()> choices,
                     std::function<std::string()> get, std::function<void(const std::string&)> set) {
  setting_entry e;
  e.name = name;
  e.label = label;
  e.kind = setting_kind::choice;
  e.choices = std::move(choices);
  e.get_text = std::move(get);
  e.set_text = std::move(set);
  return e;
}

setting_entry next_start(setting_entry e) {
  e.next_start = true;
  return e;
}

int text_to_int(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    return 0;
  }
}

std::vector<setting_entry> make_entries() {
  std::vector<setting_entry> e;
  // Moving and turning.
  e.push_back(toggle("usesub", "Walk with the arrow keys", g.usesub));
  e.push_back(toggle("fastwalk", "Fast walking", g.fastwalk));
  e.push_back(toggle("qturn", "Quick turning", g.qturn));
  e.push_back(number("turningtimeelapsing", "Turning repeat in milliseconds", g.turningtimeelapsing, 1, 200, 1));
  e.push_back(toggle("speakdegree", "Speak the degrees when turning by one degree", g.speakdegree));
  e.push_back(toggle("speakfacing", "Speak the facing after a turn", g.speakfacing));
  e.push_back(toggle("usemouse", "Mouse control", g.usemouse));
  e.push_back(toggle("sonar", "Sonar", g.sonar));
  // Aiming.
  e.push_back(toggle("aim_mode", "Aim by angles", g.aim_mode, tell_value("aimmode", g.aim_mode)));
  e.push_back(toggle("stopaim", "Level the aim two seconds after the last aim key", g.stopaim));

  // Sound.
  {
    setting_entry master = custom(
        "mastervolume2", "Master volume", setting_kind::number, [] { return g.mastervolume2; },
        [](double v) { g.mastervolume = g.mastervolume2 = v; });
    master.high = 1.1;
    master.step = 0.1;
    master.decimals = 1;
    master.apply = [] {
      // While the window is in the background the listener stays muted;
      // the new gain is heard when it comes back.
      if (listener && !g.muted) listener->_set_gain(static_cast<float>(g.mastervolume2));
    };
    e.push_back(std::move(master));
  }
  e.push_back(toggle("usehrtf", "3-D sound for headphones", g.hrtf, [] {
    if (listener) listener->hrtf = g.hrtf == 1 ? 1 : 0;
  }));
  e.push_back(toggle("awindow", "Silence the game while its window is in the background", g.awindow));
  e.push_back(number("menumusvol", "Menu music volume", g.menumusvol, -50, 0, 1, [] {
    if (g.mus && g.mus->loaded()) g.mus->volume = static_cast<float>(g.menumusvol);
  }));
  e.push_back(number("mapmusicoldversion", "Map music volume", g.mapmusicoldversion, -50, 0, 1, [] {
    if (g.mapmusic.loaded()) g.mapmusic.volume = static_cast<float>(g.mapmusicoldversion);
  }));
  e.push_back(toggle("signbeepsound", "Beep near signs", g.signbeepsound));
  e.push_back(next_start(choice(
      "soundcard", "Sound card", sound_card_choices, [] { return g.soundcard.value_or(""); },
      [](const std::string& v) {
        if (v.empty())
          g.soundcard.reset();
        else
          g.soundcard = v;
      })));

  // Voice chat.
  {
    setting_entry volume = custom(
        "volume", "Voice volume", setting_kind::number, [] { return g.volumeg.load(); },
        [](double v) { g.volumeg = static_cast<int>(v); });
    volume.high = 100;
    volume.step = 5;
    e.push_back(std::move(volume));
  }
  {
    setting_entry rate = choice(
        "bitrate", "Voice chat bit rate", bitrate_choices, [] { return std::to_string(g.bitrate); },
        [](const std::string& v) { g.bitrate = text_to_int(v); });
    // A new encoder takes the rate; the capture is stopped meanwhile, so
    // no frame is encoded by an encoder that is being replaced.
    rate.apply = [] {
      if (!g.reinit_voicechat) return;
      try {
        g.reinit_voicechat();
      } catch (const std::exception& ex) {
        std::cerr << "settings: voice chat not restarted: " << ex.what() << "\n";
      }
    };
    e.push_back(std::move(rate));
  }
  e.push_back(toggle("push", "Push to talk with V", g.push));
  e.push_back(toggle("push2", "Push to talk in community voice with B", g.push2));
  e.push_back(choice("voicechatwho", "Who hears my voice", voice_audience_choices, [] { return g.voicechatwho; },
                     [](const std::string& v) { g.voicechatwho = v; }));
  e.back().apply = [] { tell_server(request_text("voicechatwho", g.voicechatwho)); };
  e.push_back(told("voicechatteam", "Voice chat with my team", g.voicechatteam));
  e.push_back(told("voicechatmap", "Voice chat with the players on my map", g.voicechatmap));
  e.push_back(told("voicechatgroup", "Voice chat with my group", g.voicechatgroup));
  e.push_back(told("voicechatfriend", "Voice chat with my friends", g.voicechatfriend));
  e.push_back(toggle("listen", "Listen", g.listen, tell_switch("enablelisten", "disablelisten", g.listen)));
  e.push_back(next_start(choice(
      "inputdevice", "Microphone", microphone_choices, [] { return std::to_string(g.inputdevice); },
      [](const std::string& v) { g.inputdevice = text_to_int(v); })));
  e.push_back(next_start(choice(
      "samplerate", "Voice sample rate", samplerate_choices, [] { return std::to_string(g.samplerate.load()); },
      [](const std::string& v) { g.samplerate = text_to_int(v); })));

  // What the server sends the player.
  e.push_back(toggle("near", "Near notifications", g.near, tell_switch("enablenear", "disablenear", g.near)));
  e.push_back(toggle("scope", "Scope", g.scope, tell_switch("enablescope", "disablescope", g.scope)));
  e.push_back(
      toggle("killcounter", "Kill counter", g.killcounter, tell_switch("enablekill", "disablekill", g.killcounter)));
  // The server has words only for turning item beeps off: turned on
  // during a match, they come back when the game next starts.
  e.push_back(toggle("itembeep", "Item beeps", g.itembeep, [] {
    if (g.itembeep == 0) tell_server("itemdisable");
  }));
  e.back().waits_for_next_start = [] { return g.inthegame && g.itembeep == 1; };
  // The server reads these two as numbers, not as on and off.
  e.push_back(number("charvoice", "Character voice", g.charvoice, 0, 1, 1, tell_value("charvoice", g.charvoice)));
  e.push_back(number("sound", "Sound", g.sound, 0, 1, 1, tell_value("sound", g.sound)));
  e.push_back(told("sameteambots", "Bots of my team", g.sameteambots));
  e.push_back(told("sameteamplayers", "Players of my team", g.sameteamplayers));
  e.push_back(told("differentteambots", "Bots of other teams", g.differentteambots));
  e.push_back(told("differentteamplayers", "Players of other teams", g.differentteamplayers));
  e.push_back(told("samegroupplayers", "Players of my group", g.samegroupplayers));
  e.push_back(told("differentgroupplayers", "Players of other groups", g.differentgroupplayers));

  // Messages and language.
  e.push_back(toggle("onlinemsg", "Announce friends coming online and going offline", g.onlinemsg));
  // Start-up restores the buffers and starts or stops their saving.
  e.push_back(next_start(toggle("buffersave", "Keep the message buffers between runs", g.buffersave)));
  {
    // Not a stored setting: each start begins with it off.
    setting_entry translate = custom(
        "should_translate", "Translate the messages I send (Shift+L in a match chooses the languages)",
        setting_kind::toggle,
        [] { return g.should_translate ? 1 : 0; }, [](double v) { g.should_translate = v == 1; });
    translate.saved = false;
    e.push_back(std::move(translate));
  }
  // The language of the game's texts has no entry: the server chooses it
  // ("switchlang"), and the stored language only picks which of its later
  // updates applies.
  return e;
}

}  // namespace

const std::vector<setting_entry>& settings_entries() {
  // Bound to the fields of g, which stays at one address for the whole run.
  static const std::vector<setting_entry> entries = make_entries();
  return entries;
}

const setting_entry* find_setting(const std::string& name) {
  for (const setting_entry& e : settings_entries())
    if (e.name == name) return &e;
  return nullptr;
}
