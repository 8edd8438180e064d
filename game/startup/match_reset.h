#pragma once

// Clears the state of the match from g: flags, weapons, tracking, moving
// sounds, the map, the media player, the other players (their voice
// playback stopped and its OpenAL objects deleted), with resetpool the
// sound pools and the connection, the map's ambience sources and voice
// capture; last it sends "voiceoff". Leaves g in its between-matches form.
void reset(bool resetpool = true);
