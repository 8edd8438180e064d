#pragma once

#include <string>

// The rain loop that fits a place: "rainhome.ogg" (indoors) or
// "rainext.ogg" (outdoors), judged from the ignore-ambience areas of the
// map at the place and from words in the map's name. The first judges the
// listener (g.me), the second the look-around camera (g.camera).
std::string get_rain_sound();
std::string get_rain_sound_camera();
