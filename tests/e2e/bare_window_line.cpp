// The bare start-up of the start-up benchmark: an SDL window on the
// display, then one spoken line (appended to the speech log, as the
// client's speech does when a log is named).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_SHOWN);
  if (!window) return 1;
  SDL_GetWindowSurface(window);
  SDL_PumpEvents();
  const char* log = std::getenv("KALVORA_SPEECH_LOG");
  if (!log) return 1;
  std::FILE* f = std::fopen(log, "a");
  if (!f) return 1;
  std::fputs("Main menu\n", f);
  std::fclose(f);
  // Stays up like a program that goes on running, until it is ended.
  SDL_Event e;
  while (SDL_WaitEvent(&e))
    if (e.type == SDL_QUIT) break;
  SDL_Quit();
  return 0;
}
