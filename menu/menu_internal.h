#pragma once

// What the audio menu takes from the shared state and the sound layer,
// gathered so the run loop reads as its steps.

#include <SDL.h>

#include <memory>
#include <string>
#include <utility>

class SoundPool;

namespace sorvel::detail {

// The surface the game window draws on (nullptr when there is none).
SDL_Surface* shared_screen();
// The controller's hat 0, or nothing when no controller is present.
bool controller_present();
std::pair<int, int> hat();

// Starts or resumes the menu music `music` in the shared music object.
void start_music(const std::string& music);
// Shift+End / Shift+Home: one master-volume step (up or down).
void master_volume_step(bool up);
// Page Up / Page Down: music (and item sound) volume by +1 / -1.
void music_volume_step(int delta);
// Whether the game goes silent while its window is in the background.
bool focus_muting_on();

// "xplay category" to the server; a failed send is ignored.
void send_category_request();
// One of a menu's own sounds, once, not placed in 3-D. A sound the pack
// lacks is reported on stderr and skipped.
void play_menu_sound(SoundPool& pool, const std::string& name);
// A sound entry: loaded into the shared item-sound object and played,
// keeping the volume the previous item sound had.
void play_item_sound(const std::string& name);
// Fades out the menu music; nothing without music.
void fade_music();
// The text in the player's language.
std::string translate_text(const std::string& text);

// A sound played once as a menu's intro; it stops when the holder goes.
std::shared_ptr<void> play_intro_sound(const std::string& name);

// Seconds on the wall clock.
double wall_clock_seconds();

}  // namespace sorvel::detail
