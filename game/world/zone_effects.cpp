#include "game/world/zone_effects.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/sound/oal.h"
#include "engine/sound/sound_log.h"
#include "engine/world/map.h"
#include "engine/world/player.h"
#include "game/voice/voice_stream.h"
#include "globals/globals.h"

namespace {

// Every attached effect, with the player it belongs to, so that the slots
// of a player who left are freed once the record is gone; slots are few
// (OpenAL Soft allows 64 unless configured).
struct held_effect {
  std::weak_ptr<player> owner;
  unsigned slot;
  unsigned effect;
};
std::vector<held_effect> held;

// Only the one record of this pair goes: when OpenAL refuses slots,
// several streams hold slot 0, each with an effect of its own that must
// still be deleted when its stream lets go.
void forget(unsigned slot, unsigned effect) {
  const auto it = std::find_if(held.begin(), held.end(), [&](const held_effect& h) {
    return h.slot == slot && h.effect == effect;
  });
  if (it != held.end()) held.erase(it);
}

// A name OpenAL refused is 0 and names nothing to delete.
void delete_slot_and_effect(unsigned slot, unsigned effect) {
  if (slot != 0) efx.alDeleteAuxiliaryEffectSlots(1, &slot);
  if (effect != 0) efx.alDeleteEffects(1, &effect);
}

// The sound log hears a zone's effect come and go on a voice as
// "reverb on voice NAME", "echo off community voice NAME" and so on.
void log_effect(const char* kind, const char* change, const stream_effect& e, const player& owner) {
  log_sound(std::string(kind) + " " + change, (e.zone_values ? "voice " : "community voice ") + owner.name);
}

const char* kind_name(const stream_effect& e) {
  return e.reverb ? "reverb" : e.echo ? "echo" : "eaxreverb";
}

// The slot is never deleted while the source still feeds it: OpenAL Soft
// refuses to delete a slot in use.
void remove_effect(const voice_stream& s, const stream_effect& e, bool& kind, const player& owner) {
  log_effect(kind_name(e), "off", e, owner);
  al.alSource3i(s.src.value_or(0), AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0,
                AL_FILTER_NULL);
  delete_slot_and_effect(*e.slot, *e.effect);
  forget(*e.slot, *e.effect);
  kind = false;
  e.effect.reset();
  e.slot.reset();
}

// Makes the slot and an effect of `type`; the caller sets its parameters,
// then connect() loads it and feeds the source into it. A name OpenAL
// refused stays 0 and still counts as held, so no new attach is tried
// until the zone is left.
unsigned make_effect(const std::shared_ptr<player>& owner, const stream_effect& e, ALint type) {
  ALuint slot = 0, effect = 0;
  efx.alGenAuxiliaryEffectSlots(1, &slot);
  e.slot = slot;
  efx.alGenEffects(1, &effect);
  e.effect = effect;
  held.push_back({owner, slot, effect});
  efx.alEffecti(effect, AL_EFFECT_TYPE, type);
  return effect;
}

void connect(const voice_stream& s, const stream_effect& e) {
  efx.alAuxiliaryEffectSloti(*e.slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(*e.effect));
  al.alSource3i(s.src.value_or(0), AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(*e.slot), 0,
                AL_FILTER_NULL);
}

bool is_free(const stream_effect& e) { return !e.slot && !e.effect; }
bool holds(const stream_effect& e, bool kind) { return e.slot && e.effect && kind; }

void set_reverb_values(unsigned effect, const reverb_zone& z) {
  const std::pair<ALenum, double> values[] = {
      {AL_REVERB_DENSITY, z._density},
      {AL_REVERB_DIFFUSION, z._diffusion},
      {AL_REVERB_GAIN, z._gain},
      {AL_REVERB_GAINHF, z._gainhf},
      {AL_REVERB_DECAY_TIME, z._decay_time},
      {AL_REVERB_DECAY_HFRATIO, z._hfratio},
      {AL_REVERB_REFLECTIONS_GAIN, z._reflections_gain},
      {AL_REVERB_REFLECTIONS_DELAY, z._reflections_delay},
      {AL_REVERB_LATE_REVERB_GAIN, z._late_reverb_gain},
      {AL_REVERB_LATE_REVERB_DELAY, z._late_reverb_delay},
      {AL_REVERB_AIR_ABSORPTION_GAINHF, z._air_absorption_gainhf},
      {AL_REVERB_ROOM_ROLLOFF_FACTOR, z._room_rolloff_factor},
  };
  for (const auto& [parameter, value] : values)
    efx.alEffectf(effect, parameter, static_cast<float>(value));
}

// A zone gives one number for each pan; it pans left (-1) to right (1).
void set_pan(unsigned effect, ALenum parameter, double pan) {
  const float vector[3] = {static_cast<float>(std::clamp(pan, -1.0, 1.0)), 0.0f, 0.0f};
  efx.alEffectfv(effect, parameter, vector);
}

void set_eaxreverb_values(unsigned effect, const eaxreverb_zone& z) {
  const std::pair<ALenum, double> values[] = {
      {AL_EAXREVERB_DENSITY, z._density},
      {AL_EAXREVERB_DIFFUSION, z._diffusion},
      {AL_EAXREVERB_GAIN, z._gain},
      {AL_EAXREVERB_GAINHF, z._gainhf},
      {AL_EAXREVERB_GAINLF, z._gainlf},
      {AL_EAXREVERB_DECAY_TIME, z._decay_time},
      {AL_EAXREVERB_DECAY_HFRATIO, z._decay_hfratio},
      {AL_EAXREVERB_DECAY_LFRATIO, z._decay_lfratio},
      {AL_EAXREVERB_REFLECTIONS_GAIN, z._reflections_gain},
      {AL_EAXREVERB_REFLECTIONS_DELAY, z._reflections_delay},
  };
  for (const auto& [parameter, value] : values)
    efx.alEffectf(effect, parameter, static_cast<float>(value));
  set_pan(effect, AL_EAXREVERB_REFLECTIONS_PAN, z._reflections_pan);
  efx.alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, static_cast<float>(z._late_reverb_gain));
  efx.alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, static_cast<float>(z._late_reverb_delay));
  set_pan(effect, AL_EAXREVERB_LATE_REVERB_PAN, z._late_reverb_pan);
  const std::pair<ALenum, double> rest[] = {
      {AL_EAXREVERB_ECHO_TIME, z._echo_time},
      {AL_EAXREVERB_ECHO_DEPTH, z._echo_depth},
      {AL_EAXREVERB_MODULATION_DEPTH, z._modulation_depth},
      {AL_EAXREVERB_MODULATION_TIME, z._modulation_time},
      {AL_EAXREVERB_AIR_ABSORPTION_GAINHF, z._air_absorption_gainhf},
      {AL_EAXREVERB_HFREFERENCE, z._hfreference},
      {AL_EAXREVERB_LFREFERENCE, z._lfreference},
      {AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, z._room_rolloff_factor},
  };
  for (const auto& [parameter, value] : rest)
    efx.alEffectf(effect, parameter, static_cast<float>(value));
}

// A lookup the map has not installed yet finds no zone.
template <class Lookup>
auto zone_here(const Lookup& lookup) -> decltype(lookup(0.0, 0.0, 0.0)) {
  if (!lookup) return nullptr;
  return lookup(g.me.x, g.me.y, g.me.z);
}

bool reverb_step(const std::shared_ptr<player>& owner, const voice_stream& s,
                 const stream_effect& e) {
  const auto zone = zone_here(g.get_reverb_at);
  if (zone && is_free(e)) {
    const unsigned effect = make_effect(owner, e, AL_EFFECT_REVERB);
    if (e.zone_values) set_reverb_values(effect, *zone);
    connect(s, e);
    e.reverb = true;
    log_effect("reverb", "on", e, *owner);
    return true;
  }
  if (!zone && holds(e, e.reverb)) remove_effect(s, e, e.reverb, *owner);
  return false;
}

bool echo_step(const std::shared_ptr<player>& owner, const voice_stream& s,
               const stream_effect& e) {
  const auto zone = zone_here(g.get_echo_at);
  if (zone && is_free(e)) {
    make_effect(owner, e, AL_EFFECT_ECHO);
    e.echo = true;
    connect(s, e);
    log_effect("echo", "on", e, *owner);
    return true;
  }
  if (!zone && holds(e, e.echo)) remove_effect(s, e, e.echo, *owner);
  return false;
}

bool eaxreverb_step(const std::shared_ptr<player>& owner, const voice_stream& s,
                    const stream_effect& e) {
  const auto zone = zone_here(g.get_eaxreverb_at);
  if (zone && is_free(e)) {
    const unsigned effect = make_effect(owner, e, AL_EFFECT_EAXREVERB);
    if (e.zone_values) set_eaxreverb_values(effect, *zone);
    e.eaxreverb = true;
    connect(s, e);
    log_effect("eaxreverb", "on", e, *owner);
    return true;
  }
  if (!zone && holds(e, e.eaxreverb)) remove_effect(s, e, e.eaxreverb, *owner);
  return false;
}

}  // namespace

stream_effect chat_effect(player& p) {
  return {p.slot, p.effect, p.reverb, p.echo, p.eaxreverb, true};
}

stream_effect community_effect(player& p) {
  return {p.slot2, p.effect2, p.reverb2, p.echo2, p.eaxreverb2, false};
}

bool zone_effect_steps(const std::shared_ptr<player>& owner, const voice_stream& s,
                       const stream_effect& e) {
  std::lock_guard lock(s.lock);
  return reverb_step(owner, s, e) || echo_step(owner, s, e) || eaxreverb_step(owner, s, e);
}

void release_zone_effects_of_departed() {
  std::erase_if(held, [](const held_effect& h) {
    if (!h.owner.expired()) return false;
    delete_slot_and_effect(h.slot, h.effect);
    return true;
  });
}

void release_stream_effect(const player& owner, const voice_stream& s, const stream_effect& e) {
  std::lock_guard lock(s.lock);
  if (!e.slot || !e.effect) return;
  bool& kind = e.reverb ? e.reverb : e.echo ? e.echo : e.eaxreverb;
  remove_effect(s, e, kind, owner);
}

void release_zone_effects() {
  for (const std::shared_ptr<player>& p : g.players) {
    if (!p) continue;
    release_stream_effect(*p, chat_stream(*p), chat_effect(*p));
    release_stream_effect(*p, community_stream(*p), community_effect(*p));
  }
  release_zone_effects_of_departed();
}
