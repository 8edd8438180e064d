#pragma once

// The sound libraries under the capture library (ALSA, JACK) print a line
// for every device and server they try and do not find: some sixty lines at
// each start on a machine without a sound card, none of them an error of
// this program.

// Where the environment does not say otherwise: asks the JACK client
// library not to start a server, nor to reserve a device, and OpenAL Soft
// not to print its own account of the devices it tries (a device that
// cannot be opened is told by this program, once). Call it first in main,
// before any thread and before the first OpenAL call: it changes the
// environment, which OpenAL Soft reads when it is first used.
void set_sound_library_defaults();

// While one lives, the lines ALSA and JACK print are dropped; afterwards
// ALSA prints again as it does by default, and JACK's errors go to stderr.
// Only libraries already loaded are reached (nothing is loaded for it).
class quiet_audio_probing {
 public:
  quiet_audio_probing();
  ~quiet_audio_probing();
  quiet_audio_probing(const quiet_audio_probing&) = delete;
  quiet_audio_probing& operator=(const quiet_audio_probing&) = delete;
};
