// The audio menu's use of the shared state: the window surface, the
// controller, the music and item-sound objects, the master gain and the
// settings written after a volume change.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "engine/sound/sound.h"
#include "engine/sound/sound_pool.h"
#include "engine/speech/miscellaneous.h"
#include "engine/speech/speech.h"
#include "engine/util/translation.h"
#include "globals/globals.h"
#include "menu/menu.h"
#include "menu/menu_internal.h"

namespace sorvel::detail {

namespace {

void save_settings() {
  if (g.writeprefs) g.writeprefs();
}

void set_master_gain(double gain) {
  // A gain stepped down past zero by rounding is silence, not an error.
  if (listener) listener->_set_gain(static_cast<float>(std::max(gain, 0.0)));
}

}  // namespace

SDL_Surface* shared_screen() { return g.screen ? g.screen() : nullptr; }

bool controller_present() { return g.stick.connected(); }

std::pair<int, int> hat() { return g.stick.get_hat(0); }

void start_music(const std::string& music) {
  if (g.mus && g.mus->loaded() && !g.mus->player.playing()) {
    // The music already loaded is restarted, whatever this menu names.
    g.mus->volume = static_cast<float>(g.menumusvol);
    g.mus->player.stationary = true;
    g.mus->play_looped();
    return;
  }
  if (!g.mus) g.mus = std::make_shared<::sound>();
  if (!g.mus->loaded() || !g.mus->player.playing()) {
    g.mus->load(music);
    g.mus->volume = static_cast<float>(g.menumusvol);
    g.mus->player.stationary = true;
    g.mus->play_looped();
  }
}

void master_volume_step(bool up) {
  if (up) {
    if (g.mastervolume >= 1.1) {
      speak("max volume");
      return;
    }
    g.mastervolume += 0.1;
    g.mastervolume2 += 0.1;
    if (g.mastervolume >= 1.1) speak("max volume");
  } else {
    if (g.mastervolume < 0.1) {
      speak("game sounds muted");
      return;
    }
    g.mastervolume -= 0.1;
    g.mastervolume2 -= 0.1;
    if (g.mastervolume < 0.1) speak("game sounds muted");
  }
  set_master_gain(g.mastervolume);
  save_settings();
  g.p.play_stationary("menumove2.ogg", false);
}

void music_volume_step(int delta) {
  if (g.mus && g.mus->loaded()) {
    const float volume = g.mus->volume;
    if (delta > 0 ? volume < 0 : volume > -50) g.mus->volume = volume + static_cast<float>(delta);
    g.menumusvol = static_cast<int>(static_cast<float>(g.mus->volume));
    save_settings();
  }
  if (g.s.loaded()) {
    const float volume = g.s.volume;
    if (delta > 0 ? volume < 0 : volume > -50) g.s.volume = volume + static_cast<float>(delta);
  }
}

bool focus_muting_on() { return g.awindow == 1; }

}  // namespace sorvel::detail

void sorvel::window_focus_check() {
  const bool active = is_game_window_active();
  if (!g.muted && !active) {
    detail::set_master_gain(1e-08);
    g.muted = true;
  } else if (g.muted && active) {
    detail::set_master_gain(g.mastervolume);
    g.muted = false;
  }
}

namespace sorvel::detail {

void send_category_request() { g.n.send_reliable(0, "xplay category", 0); }

void play_menu_sound(SoundPool& pool, const std::string& name) {
  // A menu sound the pack lacks is reported by the pool and skipped.
  pool.play_stationary(name, false);
}

void play_item_sound(const std::string& name) {
  std::optional<float> volume;
  if (g.s.loaded()) {
    volume = static_cast<float>(g.s.volume);
    g.s.close();
  }
  g.s.load(name);
  g.s.player.stationary = true;
  g.s.play();
  if (volume) g.s.volume = *volume;
}

void fade_music() {
  if (!g.mus) return;
  try {
    g.mus->fade(false);
  } catch (const std::exception& error) {
    // A fade that fails leaves the music as it is; nothing depends on it.
    std::fprintf(stderr, "menu: music fade failed: %s\n", error.what());
  }
}

std::shared_ptr<void> play_intro_sound(const std::string& name) {
  auto intro = std::make_shared<Sound>();
  intro->load(name);
  intro->play();
  return intro;
}

std::string translate_text(const std::string& text) {
  // The language data in use; a text without a translation stays as given
  // (also before the shared state exists).
  if (!globals_built()) return text;
  return ::translate(text, g.lngdata, g.transcache);
}

double wall_clock_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace sorvel::detail
