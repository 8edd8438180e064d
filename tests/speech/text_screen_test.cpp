// What the text window shows, line by line: each line of a text of several
// lines is drawn exactly as that line alone would be, one under the other
// at an even spacing. The pictures are read back from the window's
// surface, so lines drawn over each other, out of order or missing all
// show.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/speech/fonts.h"
#include "engine/speech/miscellaneous.h"
#include "engine/speech/text_screen.h"
#include "tests/support/sdl_input.h"

namespace {

// The drawn part of a band of rows of the window: where its first drawn
// row and column are, and its pixels from there to the last drawn ones.
struct picture {
  int top = 0;
  int left = 0;
  std::vector<std::vector<std::uint8_t>> rows;
};

bool row_drawn(const SDL_Surface* s, int y) {
  const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
  for (int x = 0; x < s->w * s->format->BytesPerPixel; ++x)
    if (row[x] != 0) return true;
  return false;
}

picture crop(const SDL_Surface* s, int from_row, int to_row) {
  const int bpp = s->format->BytesPerPixel;
  int top = to_row, bottom = from_row - 1, left = s->w, right = -1;
  for (int y = from_row; y < to_row; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      bool drawn = false;
      for (int b = 0; b < bpp; ++b) drawn = drawn || row[x * bpp + b] != 0;
      if (!drawn) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  picture p{top, left, {}};
  for (int y = top; y <= bottom; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    p.rows.emplace_back(row + left * bpp, row + (right + 1) * bpp);
  }
  return p;
}

// The window's drawing split at the rows where nothing is drawn: one
// picture per line of text, top to bottom (the words below have no
// descenders, so no line reaches into the next).
std::vector<picture> drawn_lines(SDL_Surface* s) {
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  std::vector<picture> lines;
  for (int y = 0; y < s->h;) {
    if (!row_drawn(s, y)) {
      ++y;
      continue;
    }
    int end = y;
    while (end < s->h && row_drawn(s, end)) ++end;
    lines.push_back(crop(s, y, end));
    y = end;
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return lines;
}

}  // namespace

TEST(text_screen, every_line_shows_its_own_text_under_the_one_before) {
  testsupport::sdl_session sdl;
  ASSERT_TRUE(show_game_window("Kalvora test"));
  const std::vector<std::string> words = {"first", "second", "fourth"};
  std::vector<picture> alone;
  for (const std::string& word : words) {
    show_text_screen(word);
    const auto drawn = drawn_lines(game_screen());
    ASSERT_EQ(drawn.size(), 1u) << word;
    alone.push_back(drawn[0]);
  }

  // The third line is empty: it takes its place and shows nothing.
  show_text_screen("first\nsecond\n\nfourth");
  const auto drawn = drawn_lines(game_screen());
  ASSERT_EQ(drawn.size(), words.size());
  std::vector<int> shift;
  for (std::size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(words[i]);
    EXPECT_EQ(drawn[i].rows, alone[i].rows) << "the line shows another picture";
    EXPECT_EQ(drawn[i].left, alone[i].left);
    shift.push_back(drawn[i].top - alone[i].top);
  }
  EXPECT_EQ(shift[0], 0) << "the first line stands where a text of one line does";
  EXPECT_GT(shift[1], 0);
  EXPECT_EQ(shift[2], 3 * shift[1]) << "the fourth line is three line steps down";
}

// A word wider than the page is cut into pieces, the first as many
// characters as the font fits between the page's margins (20 pixels each
// side), the rest on the lines below.
TEST(text_screen, a_word_wider_than_the_page_is_cut_where_it_fills_a_line) {
  testsupport::sdl_session sdl;
  ASSERT_TRUE(show_game_window("Kalvora test"));
  TTF_Font* font = game_font(22);
  ASSERT_NE(font, nullptr);
  const int width = game_screen()->w - 2 * 20;
  const std::string word(3 * width / 10, 'm');
  int extent = 0, fitting = 0;
  ASSERT_EQ(TTF_MeasureUTF8(font, word.c_str(), width, &extent, &fitting), 0);
  ASSERT_GT(fitting, 0);
  ASSERT_LT(fitting, static_cast<int>(word.size()));

  show_text_screen(word.substr(0, static_cast<std::size_t>(fitting)));
  const auto piece = drawn_lines(game_screen());
  ASSERT_EQ(piece.size(), 1u);
  show_text_screen(word);
  const auto drawn = drawn_lines(game_screen());
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].rows, piece[0].rows) << "the first line holds another number of characters";
}

// A text longer than the window shows the lines that fit whole, from the
// top margin down; none is drawn cut by the window's bottom edge.
TEST(text_screen, a_text_longer_than_the_window_shows_the_lines_that_fit_whole) {
  testsupport::sdl_session sdl;
  ASSERT_TRUE(show_game_window("Kalvora test"));
  TTF_Font* font = game_font(22);
  ASSERT_NE(font, nullptr);
  const int fit = (game_screen()->h - 20) / TTF_FontLineSkip(font);
  show_text_screen("mum");
  const auto alone = drawn_lines(game_screen());
  ASSERT_EQ(alone.size(), 1u);
  std::string text;
  for (int i = 0; i < fit + 5; ++i) text += "mum\n";
  show_text_screen(text);
  const auto drawn = drawn_lines(game_screen());
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(fit));
  for (const picture& line : drawn) EXPECT_EQ(line.rows, alone[0].rows) << "the line at " << line.top;
}
