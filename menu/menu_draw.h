#pragma once

// Drawing helpers shared by the display set-up and draw().

#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <vector>

namespace sorvel::detail {

// The default font at `size` pixels, or nullptr (logged once) when the font
// cannot be opened; the menu then works by ear alone.
std::shared_ptr<TTF_Font> open_default_font(int size);

// `text` broken into lines no wider than `limit` in `font`, at single spaces.
// A word wider than the limit stands alone on its line.
std::vector<std::string> wrap_text(const std::string& text, TTF_Font* font, double limit);

// Shows what was painted on `screen` when it is the game window's surface.
void present(SDL_Surface* screen);

}  // namespace sorvel::detail

namespace sorvel {
class menu;
}

namespace sorvel::detail {

// The display set-up at the start of a run: sizes, colours, fonts and
// title from m.screen (nothing happens without a surface).
void setup_display(menu& m, const std::string& intro);
// Leaves the window blank when a run ends.
void blank_screen(menu& m);

}  // namespace sorvel::detail
