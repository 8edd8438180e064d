#include "engine/speech/fonts.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

// Debian keeps the font in the first folder; other systems in the others.
const char* const font_paths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
};

TTF_Font* open_font(int size) {
  for (const char* path : font_paths)
    if (TTF_Font* font = TTF_OpenFont(path, size)) return font;
  return nullptr;
}

}  // namespace

TTF_Font* game_font(int size) {
  static std::mutex lock;
  static std::map<int, TTF_Font*> opened;
  static bool reported = false;
  size = std::max(size, 1);
  std::lock_guard guard(lock);
  if (auto it = opened.find(size); it != opened.end()) return it->second;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (!reported) std::fprintf(stderr, "window text: text rendering unavailable: %s\n", TTF_GetError());
    reported = true;
    return nullptr;
  }
  TTF_Font* font = open_font(size);
  if (!font && !reported) std::fprintf(stderr, "window text: no font found (install fonts-dejavu-core)\n");
  if (!font) reported = true;
  // A failure is remembered too: the font folders do not change while we run.
  opened[size] = font;
  return font;
}
