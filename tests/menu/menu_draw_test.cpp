// The drawn list: painted on the game window while the menu runs, blank
// afterwards, scrolled so the current entry stays in view.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/speech/fonts.h"
#include "engine/speech/miscellaneous.h"
#include "globals/globals.h"
#include "menu/menu.h"
#include "menu/menu_draw.h"
#include "tests/menu/menu_fixture.h"

namespace {

using menutest::act;
using menutest::keys;
using menutest::menu_env;
using menutest::script;
using sorvel::menu;

// Pixels of the surface, in the columns x0..x1-1 of the rows y0..y1-1
// (all of it when none are given), that are not the black background.
int lit_pixels(SDL_Surface* surface, int x0 = 0, int y0 = 0, int x1 = INT_MAX, int y1 = INT_MAX) {
  int lit = 0;
  SDL_LockSurface(surface);
  for (int y = std::max(y0, 0); y < std::min(y1, surface->h); ++y) {
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    for (int x = std::max(x0, 0); x < std::min(x1, surface->w); ++x) {
      Uint32 pixel = 0;
      std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
      Uint8 r, gr, b;
      SDL_GetRGB(pixel, surface->format, &r, &gr, &b);
      if (r || gr || b) ++lit;
    }
  }
  SDL_UnlockSurface(surface);
  return lit;
}

// Whether some pixel has the highlight colour's shade (red, little green).
bool has_red(SDL_Surface* surface) {
  SDL_LockSurface(surface);
  bool found = false;
  for (int y = 0; y < surface->h && !found; ++y) {
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < surface->w && !found; ++x) {
      Uint32 pixel = 0;
      std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
      Uint8 r, gr, b;
      SDL_GetRGB(pixel, surface->format, &r, &gr, &b);
      found = r > 100 && gr < 60 && b < 60;
    }
  }
  SDL_UnlockSurface(surface);
  return found;
}

class MenuDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(show_game_window("menu test"));
    g.screen = [] { return game_screen(); };
    ASSERT_NE(game_screen(), nullptr);
  }
  void TearDown() override {
    g.screen = nullptr;
    close_game_window();
  }
  menu_env env;
};

TEST_F(MenuDraw, TheListIsPaintedWhileRunningAndClearedAfter) {
  menu m;
  m.add_item_tts("Start the game", "start");
  m.add_item_tts("Settings", "settings");
  int lit_while_open = 0;
  bool red_while_open = false;
  script(m, {keys({}), act([&](menu&) {
               lit_while_open = lit_pixels(game_screen());
               red_while_open = has_red(game_screen());
             })});
  EXPECT_EQ(m.run("Main menu", true, 0), 0);
  EXPECT_GT(lit_while_open, 0);
  EXPECT_TRUE(red_while_open);  // the current entry is highlighted
  EXPECT_EQ(lit_pixels(game_screen()), 0);
  EXPECT_FALSE(m.dirty);
}

// The title is drawn centred on the window, above the list.
TEST_F(MenuDraw, TheTitleIsCentred) {
  menu m;
  m.add_item_tts("Start the game", "start");
  int left = -1, right = -1, width = 0;
  script(m, {keys({}), act([&](menu& self) {
               SDL_Surface* screen = game_screen();
               width = screen->w;
               for (int x = 0; x < screen->w; ++x) {
                 if (lit_pixels(screen, x, self.title_y, x + 1, self.list_top_y) == 0) continue;
                 if (left < 0) left = x;
                 right = x;
               }
             })});
  m.run("A title of some width", true, 0);
  ASSERT_GE(left, 0) << "no title drawn";
  EXPECT_NEAR(left + right, width, 4) << "from " << left << " to " << right << " of " << width;
}

TEST_F(MenuDraw, DisplaySetUpFollowsTheSurfaceSize) {
  menu m;
  m.add_item_tts("One", "1");
  SDL_Surface* surface = game_screen();
  script(m, {});
  m.run("Title");
  const int W = surface->w;
  const int H = surface->h;
  EXPECT_EQ(m.list_left_x, static_cast<int>(0.15 * W));
  EXPECT_EQ(m.font_size, static_cast<int>(0.06 * std::min(W, H)));
  EXPECT_EQ(m.title_y, static_cast<int>(0.1 * H));
  EXPECT_EQ(m.list_top_y, static_cast<int>(0.25 * H));
  EXPECT_EQ(m.list_bottom_y, static_cast<int>(0.9 * H));
  EXPECT_EQ(m.title, "Title");
  ASSERT_TRUE(m.font);
  EXPECT_EQ(m.item_height, TTF_FontLineSkip(m.font.get()) + static_cast<int>(0.015 * H));
}

// The list and its title are drawn with the font the dialogs use, found by
// the one lookup, so a system where only one of two searches finds a font
// can never show dialogs with text and a blank menu, or the other way round.
TEST_F(MenuDraw, TheListAndTitleUseTheDialogsFont) {
  menu m;
  m.add_item_tts("One", "1");
  script(m, {});
  m.run("Title");
  ASSERT_TRUE(m.font);
  ASSERT_TRUE(m.title_font);
  EXPECT_EQ(m.font.get(), game_font(m.font_size));
  EXPECT_EQ(m.title_font.get(), game_font(m.title_font_size));
}

TEST_F(MenuDraw, ScrollingKeepsTheCurrentEntryInView) {
  menu m;
  for (int i = 1; i <= 40; ++i) m.add_item_tts("Entry " + std::to_string(i), std::to_string(i));
  int fit = 0;
  int offset_at_end = -1;
  int offset_at_home = -1;
  // The marks beside the list that more lies above it ("^") or below ("v").
  struct marks {
    bool above = false, below = false;
    bool operator==(const marks&) const = default;
  };
  const auto marks_drawn = [](const menu& self) {
    const int left = self.screen_width * 9 / 10;
    return marks{lit_pixels(game_screen(), left, self.list_top_y - self.item_height, INT_MAX, self.list_top_y) > 0,
                 lit_pixels(game_screen(), left, self.list_bottom_y, INT_MAX, self.list_bottom_y + self.item_height) > 0};
  };
  marks at_end, at_home;
  script(m, {keys({SDLK_END}), keys({}), act([&](menu& self) {
               fit = self.actual_items_fitting_on_screen;
               offset_at_end = self.view_offset;
               at_end = marks_drawn(self);
             }),
             keys({SDLK_HOME}), keys({}), act([&](menu& self) {
               offset_at_home = self.view_offset;
               at_home = marks_drawn(self);
             })});
  m.run("");
  ASSERT_GT(fit, 1);
  ASSERT_LT(fit, 40);
  EXPECT_EQ(offset_at_end, 40 - fit);
  EXPECT_EQ(offset_at_home, 0);
  EXPECT_EQ(at_end, (marks{true, false})) << "at the end: more above, nothing below";
  EXPECT_EQ(at_home, (marks{false, true})) << "at the top: nothing above, more below";
}

// Walking down one entry at a time, the entry just past the last one that
// fits scrolls the list by one: every selected entry is on the drawn screen,
// highlighted, as the player moves onto it.
TEST_F(MenuDraw, WalkingDownScrollsTheSelectedEntryIntoView) {
  menu m;
  constexpr int count = 40;
  for (int i = 1; i <= count; ++i) m.add_item_tts("Entry " + std::to_string(i), std::to_string(i));
  struct seen {
    int position, offset, fit;
    bool highlighted;
  };
  std::vector<seen> frames;
  std::vector<menutest::step> steps{keys({})};
  for (int i = 1; i < count; ++i) {
    steps.push_back(keys({SDLK_DOWN}));
    steps.push_back(keys({}));
    steps.push_back(act([&](menu& self) {
      frames.push_back({self.position, self.view_offset, self.actual_items_fitting_on_screen, has_red(game_screen())});
    }));
  }
  script(m, std::move(steps));
  m.run("");
  ASSERT_EQ(frames.size(), static_cast<size_t>(count - 1));
  ASSERT_GT(frames.front().fit, 1);
  ASSERT_LT(frames.front().fit, count);
  for (const auto& f : frames) {
    SCOPED_TRACE("on entry " + std::to_string(f.position + 1));
    EXPECT_GE(f.position, f.offset);
    EXPECT_LT(f.position, f.offset + f.fit) << "the selected entry is below the drawn list";
    EXPECT_TRUE(f.highlighted);
  }
  EXPECT_EQ(frames.back().position, count - 1);
}

// An entry wider than the window is drawn over several lines, one below
// the other, not as one line that runs off the window's edge.
TEST_F(MenuDraw, AnEntryWiderThanTheWindowIsDrawnOnSeveralLines) {
  const int W = game_screen()->w;
  TTF_Font* font = game_font(static_cast<int>(0.06 * std::min(W, game_screen()->h)));
  ASSERT_NE(font, nullptr);
  auto width = [&](const std::string& s) {
    int w = 0, h = 0;
    TTF_SizeUTF8(font, s.c_str(), &w, &h);
    return w;
  };
  std::string text = "join";
  while (width(text) < 1.4 * W) text += " join";
  ASSERT_LT(width(text), 1.7 * W);
  menu m;
  m.add_item_tts(text, "long");
  int top = -1, bottom = -1, line_height = 0;
  script(m, {keys({}), act([&](menu& self) {
               line_height = TTF_FontLineSkip(self.font.get());
               for (int y = 0; y < game_screen()->h; ++y) {
                 if (lit_pixels(game_screen(), 0, y, INT_MAX, y + 1) == 0) continue;
                 if (top < 0) top = y;
                 bottom = y;
               }
             })});
  m.run("", true, 0);
  ASSERT_GE(top, 0) << "nothing drawn";
  EXPECT_GT(bottom - top, line_height) << "drawn from row " << top << " to " << bottom;
}

}  // namespace

// A text wider than the list is broken at its blanks into lines that fit,
// every word kept and in order; a word wider than the list stands alone.
TEST_F(MenuDraw, LongTextsAreBrokenIntoLinesThatKeepEveryWord) {
  const auto font = sorvel::detail::open_default_font(22);
  ASSERT_TRUE(font);
  auto width = [&](const std::string& s) {
    int w = 0, h = 0;
    TTF_SizeUTF8(font.get(), s.c_str(), &w, &h);
    return w;
  };
  const std::string text = "the quick brown fox jumps over the lazy dog and runs far away";
  const double limit = width("the quick brown") + 1;
  const auto lines = sorvel::detail::wrap_text(text, font.get(), limit);
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (const auto& line : lines) {
    EXPECT_LT(width(line), limit) << line;
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, text);

  const std::string wide = "a " + std::string(40, 'w') + " b";
  EXPECT_EQ(sorvel::detail::wrap_text(wide, font.get(), limit),
            (std::vector<std::string>{"a", std::string(40, 'w'), "b"}));
}

// A server's entry or title that holds only a tab or a line break draws as
// an empty line; the menu runs on.
TEST_F(MenuDraw, TextsOfBlanksOnlyAreDrawnAsEmptyLines) {
  for (const std::string blank : {"\t", "\r\n", "\v\f"}) {
    menu m;
    m.add_item_tts(blank, "blank");
    m.add_item_tts("Settings", "settings");
    bool drawn = false;
    script(m, {keys({}), act([&](menu&) { drawn = lit_pixels(game_screen()) > 0; }), keys({SDLK_DOWN}),
               keys({SDLK_RETURN})});
    int chosen = -1;
    EXPECT_NO_THROW(chosen = m.run(blank, true, 0)) << testing::PrintToString(blank);
    EXPECT_EQ(chosen, 2) << testing::PrintToString(blank);
    EXPECT_TRUE(drawn) << testing::PrintToString(blank);
  }
}
