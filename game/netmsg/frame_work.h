#pragma once

// The small state checks that every network pump call runs before it
// applies a message, whatever the event: they keep the falling sounds and
// the followed position in step with the player's state. Each brings
// state into line, so running them again in a nested call is harmless.

void parachute_volume_by_height();
void free_fall_sound_stop();
void free_fall_sound_start();
void free_fall_sound_end_after_parachute();
void lobby_ends_zombie_mode();
void follow_watched_player();
void falling_sounds_at_the_ground();
