#pragma once

#include <memory>
#include <string>
#include <vector>

struct libvlc_media_player_t;

// Streams played through libVLC, audio only. One libVLC instance serves the
// whole run; it is made on the first open.

// libVLC options added to the instance's own ("--no-video", "--quiet"),
// e.g. {"--aout=dummy"}; they count only when given before the first open.
void media_options(std::vector<std::string> options);

// A new player for the stream at `location` (a URL), not yet playing, or
// nullptr when libVLC cannot start or cannot take the location. Dropping
// the last owner releases the player.
std::shared_ptr<libvlc_media_player_t> media_open(const std::string& location);

// The player's audio volume in percent. libVLC knows none before its audio
// output exists and then answers -1: that reads as the stream's own
// loudness, 100.
int media_volume(libvlc_media_player_t* player);
