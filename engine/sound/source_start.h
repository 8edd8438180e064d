#pragma once

// Starting a source, and applying a deferred batch of source changes, one
// at a time across the threads of the process.
//
// OpenAL Soft (1.19) hands a source's new properties to its mixer in
// containers it pops from one lock-free list per context. alSourcePlay pops
// one under the context's source lock only, alProcessUpdatesSOFT one for
// each changed source under its property lock only, so a voice playback
// thread starting a batch while the frame applies a pool's listener update
// can reach for the list's last container at the same moment as the
// frame; the one that loses reads through a null pointer inside the
// library. Every start and every such batch of the client goes through
// here.

#include <AL/al.h>

// alSourcePlay(source).
void play_source(ALuint source);

// alProcessUpdatesSOFT().
void process_deferred_updates();
