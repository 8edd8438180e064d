/*
 * Ends a player's voice playback and places its two voice sources around the listener. Stopping
 * sets a flag, then calls an installable hook; destruction does this before it hands over the
 * OpenAL objects. Placement turns map coordinates into listener-relative ones, one stream's lock
 * at a time.
 */
#include "engine/world/player.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>

#include "engine/sound/voice_objects.h"

namespace {
std::atomic<void (*)(player&)> stop_hook{nullptr};
}  // namespace

void set_voice_stop_hook(void (*hook)(player&)) { stop_hook = hook; }

void player::stop_voice() {
  voice_stop = true;
  // The flag is already set when the hook runs; with no hook installed, the flag is all that
  // changes.
  if (const auto hook = stop_hook.load()) hook(*this);
}

player::~player() {
  stop_voice();
  if (alcGetCurrentContext() == nullptr) return;
  stop_voice_stream(name, alsrc, albuf);
  stop_voice_stream(name, alsrc2, albuf2);
}

namespace {
std::function<listener_pose()>& listener_query() {
  static std::function<listener_pose()> query;
  return query;
}

// The source at (sx, sy, sz) as OpenAL hears it relative to the listener:
// x to the listener's right, y up, -z ahead.
void place_relative(unsigned source, const listener_pose& l, double sx, double sy, double sz) {
  const double dx = sx - l.x, dy = sy - l.y, dz = sz - l.z;
  // With theta 0, a source 3 along x and 4 along y gives side 3, ahead 4, so OpenAL gets x 3, z
  // -4.
  const double side = dx * std::cos(l.theta) - dy * std::sin(l.theta);
  const double ahead = dx * std::sin(l.theta) + dy * std::cos(l.theta);
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, static_cast<float>(side), static_cast<float>(dz),
             static_cast<float>(-ahead));
}
}  // namespace

void set_voice_listener(std::function<listener_pose()> query) {
  listener_query() = std::move(query);
}

void player::position_voicechat_sound() {
  if (alcGetCurrentContext() == nullptr) return;
  // Calling an empty std::function would throw, hence the default pose.
  const listener_pose l = listener_query() ? listener_query()() : listener_pose{};
  {
    std::lock_guard lock(voice_lock);
    if (alsrc) place_relative(*alsrc, l, x, y, z);
  }
  std::lock_guard lock(voice_lock2);
  if (alsrc2) place_relative(*alsrc2, l, x, y, z);
}
