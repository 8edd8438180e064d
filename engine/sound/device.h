#pragma once

// The one audio device and context of the process (internal to the sound
// layer). Opened on first need, or explicitly from audio.h.

#include <AL/alc.h>

// Opens the default device when nothing is open yet and no earlier attempt
// failed. True when a device is open and its context current.
bool audio_ready();

// Counts the devices closed so far. OpenAL names (sources, buffers) made
// under an earlier count belong to a context that is gone; the same numbers
// may name other objects now.
unsigned audio_device_generation();

// HRTF choice (0 off, 1 on, 2 OpenAL's choice); applied to an open device
// by resetting it, otherwise used when it opens.
int audio_hrtf_mode();
bool set_audio_hrtf_mode(int mode);

// The sound layer's own sources on the open device: each one made counts
// +1, each one deleted -1. A sound may make a new source only while
// sound_source_available(): within the device's limit and within
// sound_source_budget (audio.h).
void count_sound_sources(int delta);
// Of those, the ones a pool keeps stopped for a later start (sound_pool.h):
// they cost the mixer nothing, so they count toward the device's limit but
// not toward sound_source_budget.
void count_idle_sources(int delta);
bool sound_source_available();
