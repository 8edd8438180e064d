/*
 * Paints the audio menu on an SDL surface and keeps its scroll position. setup_display derives
 * sizes, fonts and title from the surface when a run starts; draw then wraps and paints the title
 * and the entries from view_offset on. While painting, draw counts the entries that fitted, and
 * _update_scroll uses that count to keep the current entry in view, so scrolling relies on the
 * last painted frame. Without a surface or fonts nothing is painted.
 */
#include "menu/menu_draw.h"

#include <algorithm>
#include <cstdio>

#include "engine/speech/fonts.h"
#include "engine/speech/miscellaneous.h"
#include "menu/menu.h"

namespace sorvel::detail {

std::shared_ptr<TTF_Font> open_default_font(int size) {
  // The font lookup is the game window's own; fonts stay open for the
  // process, so the menu only borrows them.
  TTF_Font* font = game_font(size);
  if (!font) return nullptr;
  // The empty deleter keeps the last shared_ptr from closing a font it does not own.
  return std::shared_ptr<TTF_Font>(font, [](TTF_Font*) {});
}

namespace {

// A failed measurement counts as width 0, so wrap_text keeps such text on the current line.
int text_width(TTF_Font* font, const std::string& text) {
  int w = 0;
  int h = 0;
  if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// Renders `text` antialiased; nullptr when rendering fails.
SDL_Surface* render(TTF_Font* font, const std::string& text, SDL_Color color) {
  // SDL_ttf refuses text of zero width, so a space stands in for an empty string.
  return TTF_RenderUTF8_Blended(font, text.empty() ? " " : text.c_str(), color);
}

enum class anchor { midtop, midleft, center };

// Copies a rendered text onto `screen` placed by `how` at (x, y); gives the
// placed rectangle.
SDL_Rect blit(SDL_Surface* screen, SDL_Surface* rendered, anchor how, int x, int y) {
  // Takes ownership of the rendered surface, which must not be null and is freed before returning.
  // The anchor says which point of the text lies at (x, y): a 100 pixel wide text with midtop at x
  // = 400 starts at 350.
  SDL_Rect rect{x, y, rendered->w, rendered->h};
  switch (how) {
    case anchor::midtop:
      rect.x = x - rendered->w / 2;
      break;
    case anchor::midleft:
      rect.y = y - rendered->h / 2;
      break;
    case anchor::center:
      rect.x = x - rendered->w / 2;
      rect.y = y - rendered->h / 2;
      break;
  }
  // The caller needs the unclipped rectangle to place what follows, hence the separate copy.
  SDL_Rect target = rect;  // SDL clips the copy in place
  SDL_BlitSurface(rendered, nullptr, screen, &target);
  SDL_FreeSurface(rendered);
  return rect;
}

}  // namespace

// Fills each line greedily: a word joins the current line while the measured result stays below
// the limit, otherwise it starts the next one. Empty text gives no lines at all, which draw has to
// allow for.
std::vector<std::string> wrap_text(const std::string& text, TTF_Font* font, double limit) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (true) {
    const auto space = text.find(' ', start);
    // Two spaces in a row yield an empty word, so joining the words again restores both spaces
    // inside a line.
    words.push_back(text.substr(start, space == std::string::npos ? std::string::npos : space - start));
    if (space == std::string::npos) break;
    start = space + 1;
  }
  std::vector<std::string> lines;
  std::string current_line;
  for (const auto& word : words) {
    const std::string test_line = current_line.empty() ? word : current_line + " " + word;
    if (text_width(font, test_line) < limit) {
      current_line = test_line;
    } else {
      // The line is empty when the very first word is already too wide; skipping it avoids a blank
      // line above that word.
      if (!current_line.empty()) lines.push_back(trim(current_line));
      current_line = word;
    }
  }
  if (!current_line.empty()) lines.push_back(trim(current_line));
  return lines;
}

void present(SDL_Surface* screen) {
  SDL_Window* window = game_window();
  // A surface other than the window's own is painted but not shown.
  if (window && SDL_GetWindowSurface(window) == screen) SDL_UpdateWindowSurface(window);
}

// All sizes are fractions of the surface, cut to whole pixels. At 800 by 600 the font size is 36
// (0.06 of the shorter side), the title starts at y = 60, and the list runs from y = 150 to 540
// with its left edge at x = 120.
void setup_display(menu& m, const std::string& intro) {
  if (!m.screen) return;
  const int W = m.screen->w;
  const int H = m.screen->h;
  m.screen_width = W;
  m.screen_height = H;
  m.list_left_x = static_cast<int>(0.15 * W);
  m.base_font_scale_dim = std::min(W, H);
  m.bg_color = {0, 0, 0, 255};
  m.text_color = {255, 255, 255, 255};
  m.highlight_color = {200, 20, 20, 255};
  m.disabled_color = {255, 255, 255, 255};
  m.title_color = {255, 255, 255, 255};
  m.indicator_color = {200, 200, 200, 255};
  m.font_size = static_cast<int>(0.06 * m.base_font_scale_dim);
  m.title_font_size = m.font_size;
  m.font = open_default_font(m.font_size);
  m.title_font = open_default_font(m.title_font_size);
  m.title = intro;
  m.title_y = static_cast<int>(0.1 * H);
  m.list_top_y = static_cast<int>(0.25 * H);
  m.list_bottom_y = static_cast<int>(0.9 * H);
  // The distance between one-line entries: the font's line skip plus a gap of 0.015 of the height,
  // 9 pixels at 600. draw subtracts the line skip again to get the gap alone.
  m.item_height = (m.font ? TTF_FontLineSkip(m.font.get()) : 0) + static_cast<int>(0.015 * H);
  m.view_offset = 0;
}

void blank_screen(menu& m) {
  if (!m.screen) return;
  SDL_FillRect(m.screen, nullptr, SDL_MapRGB(m.screen->format, m.bg_color.r, m.bg_color.g, m.bg_color.b));
  present(m.screen);
}

}  // namespace sorvel::detail

namespace sorvel {

using detail::anchor;

void menu::draw() {
  if (!screen || !font || !title_font) return;
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, bg_color.r, bg_color.g, bg_color.b));
  screen_width = screen->w;
  const int W = screen_width;
  int list_start_y_dynamic = list_top_y;

  if (!title.empty()) {
    const auto title_lines = detail::wrap_text(title, title_font.get(), 0.9 * W);
    int last_title_line_bottom = title_y;
    const int title_line_height = TTF_FontLineSkip(title_font.get());
    for (std::size_t i = 0; i < title_lines.size(); ++i) {
      if (title_lines[i].empty()) continue;
      SDL_Surface* rendered = detail::render(title_font.get(), title_lines[i], title_color);
      if (!rendered) continue;
      const SDL_Rect placed = detail::blit(screen, rendered, anchor::midtop, W / 2,
                                           title_y + static_cast<int>(i) * title_line_height);
      last_title_line_bottom = placed.y + placed.h;
    }
    // The list starts one entry height below the last title line painted, so a title that wraps
    // pushes the entries down.
    list_start_y_dynamic = last_title_line_bottom + item_height;
  }

  int num_items_drawn_this_frame = 0;
  int current_y = list_start_y_dynamic;
  const double item_wrap_width = 0.9 * W;
  const int h = TTF_FontLineSkip(font.get());
  // The clamp matters because a negative offset cast to size_t would become a huge index.
  for (std::size_t i = static_cast<std::size_t>(std::max(view_offset, 0)); i < items.size(); ++i) {
    const menu_item& item = items[i];
    auto item_lines = detail::wrap_text(item.text, font.get(), item_wrap_width);
    // An entry with empty text still takes up one row.
    if (item_lines.empty()) item_lines.push_back(" ");
    const int height_of_this_item_content = static_cast<int>(item_lines.size()) * h;
    const int inter_item_padding = item_height - h;
    // Only the gap is added once per entry: with h = 40 and item_height = 49, a two-line entry
    // takes 80 + 9 = 89 pixels.
    const int height_taken_by_item_with_padding = height_of_this_item_content + inter_item_padding;
    // An entry may overrun the bottom by half a line. The first one is painted however tall it is,
    // so a long entry cannot leave the list blank.
    if (current_y + height_of_this_item_content > list_bottom_y + h / 2 && num_items_drawn_this_frame != 0) break;
    // Disabled is tested first, so a disabled entry keeps its own colour even when it is the
    // current one.
    const SDL_Color color = !item.enabled                            ? disabled_color
                            : static_cast<int>(i) == position ? highlight_color
                                                                     : text_color;
    int line_y_offset_for_item_drawing = 0;
    for (const auto& line : item_lines) {
      const int y_for_this_line = current_y + line_y_offset_for_item_drawing + h / 2;
      // Cuts off the remaining lines of an entry too tall for the list.
      if (y_for_this_line - h / 2 > list_bottom_y) break;
      if (SDL_Surface* rendered = detail::render(font.get(), line, color)) {
        detail::blit(screen, rendered, anchor::midleft, list_left_x, y_for_this_line);
      }
      line_y_offset_for_item_drawing += h;
    }
    current_y += height_taken_by_item_with_padding;
    ++num_items_drawn_this_frame;
  }
  // Never below 1, so _update_scroll has a usable page size even after a frame without entries.
  actual_items_fitting_on_screen = num_items_drawn_this_frame == 0 ? 1 : num_items_drawn_this_frame;

  const int n = static_cast<int>(items.size());
  if (n > actual_items_fitting_on_screen) {
    const int indicator_x = static_cast<int>(0.95 * W);
    if (view_offset > 0) {
      if (SDL_Surface* rendered = detail::render(font.get(), "^", indicator_color)) {
        detail::blit(screen, rendered, anchor::center, indicator_x, list_top_y - item_height / 2);
      }
    }
    // With 12 entries and 5 fitting, the marker goes away at offset 7, where entries 7 to 11 are
    // in view.
    if (view_offset < n - actual_items_fitting_on_screen) {
      if (SDL_Surface* rendered = detail::render(font.get(), "v", indicator_color)) {
        detail::blit(screen, rendered, anchor::center, indicator_x, list_bottom_y + item_height / 2);
      }
    }
  }
  detail::present(screen);
  dirty = false;
}

// Moves the window of visible entries no further than needed. With 12 entries, 5 fitting and
// offset 0, position 7 gives offset 7 - 5 + 1 = 3, which puts the current entry last in view.
void menu::_update_scroll() {
  const int fit = actual_items_fitting_on_screen;
  const int n = static_cast<int>(items.size());
  if (!screen || fit <= 0 || n <= fit) {
    view_offset = 0;
    dirty = true;
    return;
  }
  if (position >= view_offset + fit) {
    view_offset = position - fit + 1;
  } else if (position < view_offset) {
    view_offset = position;
  }
  const int max_offset = std::max(n - fit, 0);
  // Position -1 (no selection) would give offset -1 above; the lower bound turns it into 0, the
  // top of the list.
  view_offset = std::max(std::min(view_offset, max_offset), 0);
  dirty = true;
}

}  // namespace sorvel
