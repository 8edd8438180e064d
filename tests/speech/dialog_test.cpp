/*
 * Drives the blocking text prompt and message box through SDL's event queue and checks what they
 * return, speak and draw. Since get_input and dlg hold the calling thread until a closing key
 * arrives, the key is queued before the call, or pushed during it by a second thread or by the
 * prompt frame callback. The fixture supplies a speech log and an SDL session, and pixels are read
 * back from the game screen's surface. The closing tests use no fixture: one runs the dialogs with
 * no SDL session, the other checks how error text is fitted to its box.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/events.h"
#include "engine/speech/dlg.h"
#include "engine/speech/input.h"
#include "engine/speech/miscellaneous.h"
#include "engine/speech/text_screen.h"
#include "tests/support/sdl_input.h"
#include "tests/support/speech_log.h"
#include "tests/support/wait_limit.h"

namespace {

using namespace std::chrono_literals;

// Each character becomes a key press followed by its text event. The cast to a keycode and the
// one-byte string hold only for ASCII, so a character of several bytes cannot be typed this way.
void type(const std::string& chars) {
  for (char c : chars) {
    testsupport::push_key(static_cast<SDL_Keycode>(c));
    testsupport::push_text(std::string(1, c));
  }
}

// Pushes `key` from another thread after `after`, as a player would.
std::thread press_later(SDL_Keycode key, std::chrono::milliseconds after) {
  // The key and the delay are captured by value because the thread outlives this call. The caller
  // must join the returned thread, as destroying one that is still joinable ends the program.
  return std::thread([key, after] {
    std::this_thread::sleep_for(after);
    testsupport::push_key(key);
  });
}

// The surface's pixels, row by row, without the padding of its pitch.
std::vector<Uint8> surface_pixels(SDL_Surface* s) {
  // A surface that needs locking has valid pixels only between the lock and the unlock, so the
  // bytes are copied out before it is released.
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  std::vector<Uint8> out;
  const auto* pixels = static_cast<const Uint8*>(s->pixels);
  const int row = s->w * s->format->BytesPerPixel;
  // Rows start pitch bytes apart, which can be more than the row bytes they use. Leaving the gap
  // out lets two copies be compared by their pixels alone.
  for (int y = 0; y < s->h; ++y) out.insert(out.end(), pixels + y * s->pitch, pixels + y * s->pitch + row);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return out;
}

// Any byte that is not zero counts as drawing, so a blank screen must be zero in every byte of
// every pixel.
bool surface_has_drawing(SDL_Surface* s) {
  const std::vector<Uint8> pixels = surface_pixels(s);
  return std::any_of(pixels.begin(), pixels.end(), [](Uint8 p) { return p != 0; });
}

// Members are destroyed in reverse order, so the SDL session ends while the speech log still
// exists.
class dialogs : public testing::Test {
 protected:
  testsupport::speech_log log;
  testsupport::sdl_session sdl;
};

}  // namespace

TEST_F(dialogs, get_input_takes_typing_backspace_and_enter) {
  type("abc");
  testsupport::push_key(SDLK_BACKSPACE);
  testsupport::push_key(SDLK_RETURN);
  EXPECT_EQ(get_input("Type your message here."), "ab");
  // The second "c" comes from the backspace, which speaks the character it removes.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Type your message here.", "a", "b", "c", "c"}));
}

// Escape drops the initial text as well as the typing: neither "start" nor "hello" comes back.
TEST_F(dialogs, get_input_returns_empty_on_escape_even_with_text_typed) {
  type("hello");
  testsupport::push_key(SDLK_ESCAPE);
  EXPECT_EQ(get_input("map text", "start"), "");
}

// The initial text is three characters in four bytes. The first backspace removes y, the second
// removes both bytes of the accented letter and speaks them as one character, which leaves "x".
// The keypad's Enter closes the prompt like the main one.
TEST_F(dialogs, get_input_starts_from_the_initial_text_and_backspace_removes_whole_characters) {
  testsupport::push_key(SDLK_BACKSPACE);
  testsupport::push_key(SDLK_BACKSPACE);
  testsupport::push_key(SDLK_KP_ENTER);
  EXPECT_EQ(get_input("Enter the new value for this line", "x\xC3\xA9y"), "x");
  EXPECT_EQ(log.lines().back(), "\xC3\xA9");
}

// The line break in the clipboard becomes a blank, in the result and in speech alike. The pasted
// text is spoken as one entry, whereas typed characters are spoken one by one, a blank as "space".
TEST_F(dialogs, get_input_pastes_the_clipboard_on_one_line) {
  ASSERT_TRUE(show_game_window("Kalvora test"));
  ASSERT_TRUE(clipboard_copy_text("two\nlines"));
  type("a ");
  testsupport::push_key_down(SDLK_LCTRL);
  testsupport::push_key(SDLK_v, KMOD_LCTRL);
  testsupport::push_key_up(SDLK_LCTRL);
  testsupport::push_key(SDLK_RETURN);
  EXPECT_EQ(get_input("Please enter the code sent to your mail."), "a two lines");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Please enter the code sent to your mail.", "a", "space", "two lines"}));
}

// The log must hold the prompt and nothing more, so the typing, the removed character and the Up
// key all stay unspoken.
TEST_F(dialogs, a_password_prompt_speaks_no_character) {
  type("secret");
  testsupport::push_key(SDLK_BACKSPACE);
  testsupport::push_key(SDLK_UP);
  testsupport::push_key(SDLK_RETURN);
  EXPECT_EQ(get_input("Enter the password you would like. No spaces.", "", true), "secre");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Enter the password you would like. No spaces."}));
}

// The window shows a password as one star for each character typed.
TEST_F(dialogs, a_password_prompt_shows_a_star_for_each_character) {
  ASSERT_TRUE(show_game_window("Kalvora test"));
  const std::string prompt = "Enter the password you would like. No spaces.";
  // The expected picture is drawn first by the same text screen: six letters less one backspace
  // give five stars. The screen is then cleared so that this drawing cannot be mistaken for the
  // prompt's own.
  show_text_screen(prompt + "\n*****");
  const std::vector<Uint8> five_stars = surface_pixels(game_screen());
  show_text_screen("");
  type("secret");
  testsupport::push_key(SDLK_BACKSPACE);
  // The typing is taken in the prompt's first pump; its frame then sees it.
  std::vector<Uint8> shown;
  // The callback runs while get_input is waiting, and it pushes the Return that ends the prompt.
  // It captures locals by reference, so it is unset before they go out of scope. Later frames
  // return early and keep the first picture.
  set_prompt_frame([&] {
    if (!shown.empty()) return;
    shown = surface_pixels(game_screen());
    testsupport::push_key(SDLK_RETURN);
  });
  EXPECT_EQ(get_input(prompt, "", true), "secre");
  set_prompt_frame(nullptr);
  EXPECT_TRUE(shown == five_stars) << "the window does not show five stars under the prompt";
}

TEST_F(dialogs, get_input_waits_for_the_player) {
  type("ok");
  std::thread player = press_later(SDLK_RETURN, 200ms);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(get_input("prompt"), "ok");
  // The bound is below the 200 ms delay because the player thread starts before the clock is read,
  // so part of its wait may already be over.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
  player.join();
}

TEST_F(dialogs, the_key_that_ends_a_prompt_or_message_does_not_act_again_in_the_callers_frame) {
  const struct {
    const char* modal;
    SDL_Keycode key;
    std::function<void()> open;
  } cases[] = {
      {"get_input", SDLK_RETURN, [] { get_input("enter the x of chest"); }},
      {"get_input", SDLK_ESCAPE, [] { get_input("map text", "x"); }},
      {"dlg", SDLK_RETURN, [] { dlg("The server is going offline for maintenance."); }},
      {"dlg", SDLK_ESCAPE, [] { dlg("Username cannot be empty."); }},
  };
  for (const auto& c : cases) {
    // Only the press is queued, so the key is still down when the call returns. The caller must
    // then see no pressed key, no current scancode and no leftover events. The release and a pump
    // afterwards clear the key before the next case.
    testsupport::push_key_down(c.key);
    c.open();
    EXPECT_FALSE(key_pressed(c.key)) << c.modal << " " << SDL_GetKeyName(c.key);
    EXPECT_EQ(current_scancode(), SDL_SCANCODE_UNKNOWN) << c.modal;
    EXPECT_TRUE(lastevents().empty()) << c.modal;
    testsupport::push_key_up(c.key);
    process_events();
  }
}

TEST_F(dialogs, the_auto_repeat_of_a_held_key_does_not_end_the_next_prompt) {
  for (SDL_Keycode held : {SDLK_RETURN, SDLK_ESCAPE}) {
    // The repeat flag marks this press as coming from a key already held. Had it closed the
    // prompt, the result would be empty for Return and Escape alike, instead of "x".
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.type = SDL_KEYDOWN;
    repeat.key.state = SDL_PRESSED;
    repeat.key.repeat = 1;
    repeat.key.keysym.sym = held;
    repeat.key.keysym.scancode = SDL_GetScancodeFromKey(held);
    SDL_PushEvent(&repeat);
    testsupport::push_key_up(held);
    type("x");
    testsupport::push_key(SDLK_RETURN);
    EXPECT_EQ(get_input("Retype the password. No spaces."), "x") << SDL_GetKeyName(held);
  }
}

// The x and Down keys are queued ahead of Enter, so a message that closed on either would return
// before the 150 ms bound. Down accounts for the third spoken line, and x adds none.
TEST_F(dialogs, dlg_speaks_and_returns_on_enter_only) {
  ASSERT_TRUE(show_game_window("Kalvora test"));
  testsupport::push_key(SDLK_x);
  testsupport::push_key(SDLK_DOWN);
  std::thread player = press_later(SDLK_RETURN, 200ms);
  const auto start = std::chrono::steady_clock::now();
  dlg("You cannot open the game twice");
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms) << "returned before Enter";
  player.join();
  // How it closes follows the text, behind it, as a screen reader names
  // a message box's button; the arrow keys say the text again.
  EXPECT_EQ(log.marked_lines(),
            (std::vector<std::string>{"You cannot open the game twice",
                                      testsupport::queued("OK button: Enter or Escape closes this message."),
                                      "You cannot open the game twice"}));
}

// A message waits on the screen as well as in speech: a player who reads
// it sees it while it waits for Enter, and the screen is clear after.
TEST_F(dialogs, dlg_shows_the_message_while_it_waits) {
  ASSERT_TRUE(show_game_window("Kalvora test"));
  show_text_screen("");
  SDL_Surface* screen = game_screen();
  ASSERT_NE(screen, nullptr);
  ASSERT_FALSE(surface_has_drawing(screen));
  bool shown_while_waiting = false;
  std::thread player([&] {
    // An event the message ignores: once the message has taken it from the
    // queue, it is waiting, and the lock on SDL's queue orders its drawing
    // before the look at the screen.
    SDL_Event nudge{};
    nudge.type = SDL_USEREVENT;
    SDL_PushEvent(&nudge);
    // The deadline keeps a message that never takes the event from hanging the test: Return is
    // pushed either way, so dlg can end.
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (SDL_PeepEvents(&nudge, 1, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT) > 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    // The look comes before Return is pushed, because closing the message clears the screen. The
    // result is read by the test only after the join.
    shown_while_waiting = surface_has_drawing(screen);
    testsupport::push_key(SDLK_RETURN);
  });
  dlg("You cannot open the game twice");
  player.join();
  EXPECT_TRUE(shown_while_waiting);
  EXPECT_FALSE(surface_has_drawing(screen));
}

TEST_F(dialogs, dlg_returns_on_escape) {
  testsupport::push_key(SDLK_ESCAPE);
  dlg("The password provided for this account is not correct");
  // With no time to wait, the line must already be in the log when dlg returns.
  EXPECT_TRUE(log.wait_for("The password provided for this account is not correct", 0ms));
}

TEST_F(dialogs, text_is_drawn_on_the_game_window) {
  ASSERT_TRUE(show_game_window("Kalvora 1.5.5"));
  ASSERT_NE(game_screen(), nullptr);
  show_text_screen("");
  EXPECT_FALSE(surface_has_drawing(game_screen()));
  show_text_screen("loading");
  EXPECT_TRUE(surface_has_drawing(game_screen()));
  EXPECT_STREQ(SDL_GetWindowTitle(game_window()), "Kalvora 1.5.5");
  // After a second call with another title, the game window carries the new one.
  ASSERT_TRUE(show_game_window("Kalvora 2"));
  EXPECT_STREQ(SDL_GetWindowTitle(game_window()), "Kalvora 2");
}

// A refusal or a message of the day may be any length: drawing it costs
// what the window shows, never what the text holds, and speech still gets
// all of it.
TEST_F(dialogs, a_long_text_is_drawn_in_time_bounded_by_the_window) {
  ASSERT_TRUE(show_game_window("Kalvora test"));
  std::string words;
  while (words.size() < 300'000) words += "message of the day ";
  const std::string lines_only(300'000, '\n');
  const std::string one_word(300'000, 'w');
  std::string wide_characters;
  while (wide_characters.size() < 300'000) wide_characters += "\xe2\x82\xac";  // the euro sign, no blanks
  // The four shapes are text with blanks to wrap at, nothing but line breaks, one word without a
  // blank, and 100,000 characters of three bytes each. Line breaks leave no pixels, so that text
  // alone must leave the screen blank.
  for (const std::string* text : std::initializer_list<const std::string*>{&words, &lines_only, &one_word, &wide_characters}) {
    const auto start = std::chrono::steady_clock::now();
    show_text_screen(*text);
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::scaled(5000ms)) << text->substr(0, 20);
    EXPECT_EQ(surface_has_drawing(game_screen()), text != &lines_only) << text->substr(0, 20);
  }
  testsupport::push_key(SDLK_RETURN);
  const auto start = std::chrono::steady_clock::now();
  dlg(words);
  EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::scaled(10000ms));
  ASSERT_EQ(log.lines().size(), 2u) << "the text, then how it closes";
  // The loop above adds 19 characters at a time and stops at 300,010, and speech must receive all
  // of them although the window shows only a part.
  EXPECT_EQ(log.lines()[0].size(), words.size());
}

// A pushed focus event changes the answer only once process_events has taken it, hence a pump
// before each check.
TEST_F(dialogs, window_activity_follows_the_focus_events) {
  EXPECT_FALSE(is_game_window_active()) << "no window yet";
  ASSERT_TRUE(show_game_window("Kalvora test"));
  testsupport::push_window_focus(true);
  process_events();
  EXPECT_TRUE(is_game_window_active());
  testsupport::push_window_focus(false);
  process_events();
  EXPECT_FALSE(is_game_window_active());
}

// Escape is queued before the delay and must still be there after it, so the pump that follows
// reports it as pressed. The upper time bound is wide to allow for slow machines.
TEST_F(dialogs, delay_blocks_for_its_time_and_keeps_the_keys_for_the_next_pump) {
  testsupport::push_key(SDLK_ESCAPE);
  const auto start = std::chrono::steady_clock::now();
  delay(120);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 120ms);
  EXPECT_LT(took, testsupport::scaled(3000ms));
  process_events();
  EXPECT_TRUE(key_pressed(SDLK_ESCAPE));
}

// Without an SDL session no key could arrive to close anything, so both calls return by
// themselves. The text is still spoken, but dlg leaves out the line about its OK button.
TEST(dialogs_without_sdl, return_at_once_instead_of_hanging) {
  testsupport::speech_log log;
  dlg("Connection lost from the server.");
  EXPECT_EQ(get_input("Enter the new LINE"), "");
  EXPECT_FALSE(clipboard_copy_text("x"));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Connection lost from the server.", "Enter the new LINE"}));
}

// A message box grows with its text and SDL never wraps it: the text is
// fitted to a box that stays on a 640x480 screen, 56 characters by 24
// lines, and a text cut short says so with "..." on its last line.
TEST(error_box_text, fits_a_small_screen_and_marks_a_cut) {
  // No line break follows the last line, so lines_of(24) is exactly 24 lines and lines_of(25) is
  // the first count that must be cut to 23 and the mark.
  auto lines_of = [](int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + std::string("line ") + std::to_string(i);
    return text;
  };
  struct row {
    const char* what;
    std::string text;
    std::string fitted;
  };
  // These lengths sit on the edge of the box: a word of 56 fills a line, while "ab", a blank and a
  // word of 54 make 57 and must wrap.
  const std::string word56(56, 'w');
  const std::string word54(54, 'w');
  std::string accented56;  // 56 characters of two bytes each: one line
  for (int i = 0; i < 56; ++i) accented56 += "\xC3\xA9";
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";
  // In the wrapping row the first ten words with their nine blanks take exactly 56 columns, and
  // the blank after "kappa" gives way to the line break. The accented row is 112 bytes but 56
  // characters, so it still fits one line.
  const row rows[] = {
      {"a short text", "Cannot open the game window.", "Cannot open the game window."},
      {"its own line breaks", "first\n\nthird", "first\n\nthird"},
      {"24 lines: all of them", lines_of(24), lines_of(24)},
      {"25 lines: 23 of them, then the mark", lines_of(25), lines_of(23) + "\n..."},
      {"many lines: the same", lines_of(400), lines_of(23) + "\n..."},
      {"wrapped at the last blank that fits",
       words, "alpha beta gamma delta epsilon zeta eta theta iota kappa\nlambda mu"},
      {"the blank between words takes a column", "ab " + word54, "ab\n" + word54},
      {"a longer word is cut", word56 + "xyz", word56 + "\nxyz"},
      {"characters, not bytes", accented56 + " x", accented56 + "\nx"},
      {"a word as wide as the box fills a line", "ab " + word56 + " cd", "ab\n" + word56 + "\ncd"},
      {"... and its own line break follows it", word56 + "\nnext", word56 + "\nnext"},
  };
  for (const row& r : rows) EXPECT_EQ(fit_error_box_text(r.text), r.fitted) << r.what;

  // Long lines that are also many: still 24 lines at most, each within 56
  // characters, the mark last.
  std::string long_text;
  // Each line is 133 characters and wraps to three (56, 55 and 20), so the 40 lines make about
  // 120, far above the limit of 24.
  for (int i = 0; i < 40; ++i) long_text += words + " " + words + "\n";
  const std::string fitted = fit_error_box_text(long_text);
  std::vector<std::string> lines;
  // The last piece has no line break after it: end is then npos, substr stops at the end of the
  // text, and the loop ends after storing it. A trailing line break would add an empty last piece
  // and fail the check for the mark.
  for (std::size_t start = 0;;) {
    const std::size_t end = fitted.find('\n', start);
    lines.push_back(fitted.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines.back(), "...");
  // The text is plain ASCII, so the size in bytes equals the number of characters.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 56u) << line;
}
