#pragma once

#include <SDL_ttf.h>

// The game's one text font (DejaVu Sans, from the first of the usual font
// folders that holds it) at `size` pixels. Each size is opened once and
// stays open for the process. nullptr when no font can be opened, reported
// once on stderr; the caller then works by ear alone.
TTF_Font* game_font(int size);
