#include "engine/speech/text_screen.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/speech/fonts.h"
#include "engine/speech/miscellaneous.h"

namespace {

constexpr int font_size = 22;
constexpr int margin = 20;

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes taken by the first `chars` characters of `s` (at least one
// character when `s` is not empty, so a glyph wider than the window still
// moves on).
size_t character_bytes(std::string_view s, int chars) {
  size_t at = 0;
  for (int i = 0; at < s.size() && (i < chars || at == 0); ++i) {
    ++at;
    while (at < s.size() && continuation_byte(s[at])) ++at;
  }
  return at;
}

// The start of `text` cut at a character boundary no later than `bytes`.
std::string_view head(std::string_view text, size_t bytes) {
  if (bytes >= text.size()) return text;
  while (bytes > 0 && continuation_byte(text[bytes])) --bytes;
  return text.substr(0, bytes);
}

// The lines of `text` that fit on a page `width` pixels wide and
// `max_lines` lines high, wrapped at blanks and line ends; a word wider
// than the page is broken where it reaches the edge. The work is bounded
// by the page, never by the length of the text: only what can be seen is
// measured.
std::vector<std::string> page_lines(TTF_Font* font, std::string_view text, int width, size_t max_lines) {
  // No line of the page holds more bytes than this, whatever its glyphs.
  const size_t line_bytes = static_cast<size_t>(std::max(width, 1)) * 4 + 8;
  auto fits = [&](const std::string& line) {
    int w = 0;
    int h = 0;
    return line.size() <= line_bytes && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0 && w <= width;
  };
  std::vector<std::string> lines;
  std::string line;
  size_t pos = 0;
  while (lines.size() < max_lines) {
    if (pos >= text.size()) {
      if (!line.empty()) lines.push_back(std::move(line));
      break;
    }
    const std::string_view window = head(text.substr(pos), line_bytes);
    const size_t end = window.find_first_of(" \n");
    const std::string_view word = end == std::string_view::npos ? window : window.substr(0, end);
    const bool endless = end == std::string_view::npos && pos + window.size() < text.size();
    std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (!endless && fits(candidate)) {
      line = std::move(candidate);
      pos += word.size();
    } else if (!line.empty()) {
      lines.push_back(std::move(line));
      line.clear();
      continue;  // the word starts the next line
    } else {
      const std::string piece(word);
      int extent = 0;
      int count = 0;
      if (TTF_MeasureUTF8(font, piece.c_str(), width, &extent, &count) != 0) count = 1;
      const size_t bytes = character_bytes(word, count);
      lines.emplace_back(word.substr(0, bytes));
      pos += bytes;
      continue;
    }
    if (pos < text.size()) {
      if (text[pos] == '\n') {
        lines.push_back(std::move(line));
        line.clear();
      }
      ++pos;  // the blank or line end that ended the word
    }
  }
  return lines;
}

}  // namespace

void show_text_screen(const std::string& text) {
  SDL_Window* window = game_window();
  SDL_Surface* screen = game_screen();
  if (!window || !screen) return;
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
  TTF_Font* f = text.empty() ? nullptr : game_font(font_size);
  if (f) {
    const int width = screen->w > 2 * margin ? screen->w - 2 * margin : screen->w;
    const int skip = std::max(TTF_FontLineSkip(f), 1);
    const size_t max_lines = static_cast<size_t>(std::max((screen->h - margin) / skip, 1));
    int y = margin;
    for (const std::string& line : page_lines(f, text, width, max_lines)) {
      if (!line.empty()) {
        if (SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255})) {
          SDL_Rect at{margin, y, rendered->w, rendered->h};
          SDL_BlitSurface(rendered, nullptr, screen, &at);
          SDL_FreeSurface(rendered);
        }
      }
      y += skip;
    }
  }
  SDL_UpdateWindowSurface(window);
}

void wait_for_event(int ms) {
  if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_WaitEventTimeout(nullptr, ms);
}
