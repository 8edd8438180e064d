#pragma once

// The builder's forms, one per kind of object (see builder_form.h for the
// "key=prompt" lines). The six box fields minx, maxx, miny, maxy, minz,
// maxz always come in that order.

#include <string>

extern const std::string zone_form;           // box, text
extern const std::string sign_form;           // minx, miny, minz, text
extern const std::string chest_form;          // minx, miny, minz
extern const std::string echo_form;           // box, then the echo effect's 5 values
extern const std::string door_form;           // x, mx, y, my, z, mz, dx, dy, dz, s
extern const std::string reverb_form;         // box, then the reverb effect's 12 values
extern const std::string eaxreverb_form;      // box, then the EAX reverb effect's 22 values
extern const std::string source_form;         // box of a sound source
extern const std::string ignore_ambience_form; // box of an area without ambience
extern const std::string ambience_form;       // box of an ambience area
extern const std::string electric_pole_form;  // x, y, z
extern const std::string tile_form;           // box of a floor tile
extern const std::string hidden_area_form;    // box of a hidden area
extern const std::string staircase_form;      // dir, then the box
extern const std::string wall_form;           // box of a wall
