#pragma once

// Clears the state of the match from g: flags, weapons, tracking, moving
// sounds, the map, the media player, the other players (their voice
// playback stopped and its OpenAL objects deleted), with resetpool the
// sound pools and the connection, the map's ambience sources and voice
// capture; last it sends "voiceoff". Leaves g in its between-matches form.
void reset(bool resetpool = true);

// Frees one voice stream's OpenAL source and buffer: takes the buffer off
// the source, deletes the source, then the buffer. Every call is made
// whatever the one before it gave (a buffer bound to the source rather
// than queued refuses the unqueue), so neither object outlives the player.
// Names of 0 are skipped.
void free_voice_stream(unsigned int source, unsigned int buffer);
