#include "game/controls/rain.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "engine/sound/oal.h"
#include "game/game_module.h"
#include "globals/globals.h"

namespace {

// Steps that may fail on their own without stopping the rest.
template <class Step>
void ignoring_failure(Step step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

frame_step rain_volume_steps(frame_closure_ref) {
  if (g.rain && g.rainfadein && gm.rainfadeintimer.elapsed() > 100) {
    gm.rainfadeintimer.restart();
    ignoring_failure([] { g.rainsnd.volume += 1; });
    ignoring_failure([] {
      if (g.rainsnd.volume >= 0) g.rainfadein = false;
    });
  }
  if (g.rain && g.rainsnd.loaded()) {
    const double volume = g.rainsnd.volume;
    if (volume != g.target_rain_volume && gm.rainfadeintimer.elapsed() > 100) {
      gm.rainfadeintimer.restart();
      // One step toward the target, never past it.
      const double step = std::min(1.0, std::abs(volume - g.target_rain_volume));
      g.rainsnd.volume = static_cast<float>(volume > g.target_rain_volume ? volume - step : volume + step);
    }
  }
  return frame_step::go_on;
}

frame_step rain_in_lobby(frame_closure_ref) {
  if (!g.rain) return frame_step::go_on;
  if (g.mapname == "lobby") {
    if (!g.rainsnd.paused) g.rainsnd.pause();
  } else if (g.rainsnd.paused) {
    g.rainsnd.play();
  }
  return frame_step::go_on;
}

frame_step rain_loop_for_position(frame_closure_ref) {
  if (!g.rain || !g.get_rain_sound) return frame_step::go_on;
  const std::string name = g.get_rain_sound();
  if (g.rainsound == name) return frame_step::go_on;
  std::optional<float> volume;
  if (g.rainsnd.loaded()) volume = g.rainsnd.volume;
  ignoring_failure([] { g.rainsnd.close(); });
  ignoring_failure([&] { g.rainsnd.load(name); });
  g.rainsnd.player.alhrtf = false;
  g.rainsnd.player.stationary = true;
  if (volume) ignoring_failure([&] { g.rainsnd.volume = *volume; });
  ignoring_failure([] { g.rainsnd.play_looped(); });
  // The new loop plays on a new source: a reverb already held feeds it.
  if (g.rainslot && g.rainsnd.player.source)
    al.alSource3i(g.rainsnd.player.source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(*g.rainslot), 0,
                  AL_FILTER_NULL);
  // Recorded also when the load failed: the same name is not tried again on
  // every frame.
  g.rainsound = name;
  return frame_step::go_on;
}

void release_rain_reverb() {
  if (!g.rainslot && !g.raineffect) return;
  // The send comes off the source before its slot goes: OpenAL refuses to
  // delete a slot a source still feeds.
  if (const ALuint source = g.rainsnd.player.source)
    al.alSource3i(source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
  ALuint slot = g.rainslot.value_or(0), effect = g.raineffect.value_or(0);
  if (slot != 0) efx.alDeleteAuxiliaryEffectSlots(1, &slot);
  if (effect != 0) efx.alDeleteEffects(1, &effect);
  g.raineffect.reset();
  g.rainslot.reset();
}

frame_step rain_reverb(frame_closure_ref) {
  // Once the rain has stopped (or its loop is gone) its reverb goes too,
  // zone or not; the next rain then gets a reverb of its own.
  if (!g.rain || !g.rainsnd.loaded()) {
    release_rain_reverb();
    return frame_step::go_on;
  }
  const bool in_zone = g.get_reverb_at && g.get_reverb_at(g.me.x, g.me.y, g.me.z) != nullptr;
  const ALuint source = g.rainsnd.player.source;
  if (in_zone && !g.rainslot && !g.raineffect) {
    ALuint slot = 0, effect = 0;
    efx.alGenAuxiliaryEffectSlots(1, &slot);
    efx.alGenEffects(1, &effect);
    g.rainslot = slot;
    g.raineffect = effect;
    efx.alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    efx.alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
    al.alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), 0, AL_FILTER_NULL);
    return frame_step::end_frame;
  }
  if (!in_zone) release_rain_reverb();
  return frame_step::go_on;
}
