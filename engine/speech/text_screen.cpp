#include "engine/speech/text_screen.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

#include "engine/speech/miscellaneous.h"

namespace {

constexpr int font_size = 22;
constexpr int margin = 20;
const char* const font_paths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

TTF_Font* font() {
  static TTF_Font* loaded = nullptr;
  static bool tried = false;
  if (tried) return loaded;
  tried = true;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    std::fprintf(stderr, "window text: %s\n", TTF_GetError());
    return nullptr;
  }
  for (const char* path : font_paths)
    if ((loaded = TTF_OpenFont(path, font_size))) return loaded;
  std::fprintf(stderr, "window text: no font found (install fonts-dejavu-core)\n");
  return nullptr;
}

}  // namespace

void show_text_screen(const std::string& text) {
  SDL_Window* window = game_window();
  SDL_Surface* screen = game_screen();
  if (!window || !screen) return;
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
  TTF_Font* f = font();
  if (f && !text.empty()) {
    const int width = screen->w > 2 * margin ? screen->w - 2 * margin : screen->w;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(width));
    if (rendered) {
      SDL_Rect at{margin, margin, rendered->w, rendered->h};
      SDL_BlitSurface(rendered, nullptr, screen, &at);
      SDL_FreeSurface(rendered);
    }
  }
  SDL_UpdateWindowSurface(window);
}

void wait_for_event(int ms) {
  if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_WaitEventTimeout(nullptr, ms);
}
