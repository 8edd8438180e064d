// The text of numbers in requests.
#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "game/request_text.h"

TEST(RequestText, NumbersReadBackToTheSameValue) {
  struct row {
    double value;
    const char* text;
  };
  // Negative zero loses its sign, and 1e20 is written out in full while 1e-07 keeps its exponent.
  const row rows[] = {
      {12.0, "12"},      {-3.0, "-3"},        {0.0, "0"},      {-0.0, "0"},    {7.5, "7.5"},
      {0.1, "0.1"},      {-2.25, "-2.25"},    {1e-07, "1e-07"}, {123456789.0, "123456789"},
      {1e20, "100000000000000000000"},        {1.0 / 3.0, "0.3333333333333333"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(number_text(r.value), r.text) << r.value;
    double back = 0;
    const std::string text = number_text(r.value);
    std::from_chars(text.data(), text.data() + text.size(), back);
    // The comparison is exact, with no tolerance: a third passes only because its sixteen digits
    // restore the very same double.
    EXPECT_EQ(back, r.value == 0 ? 0.0 : r.value);
  }
  // Integers and flags go through the same call; true becomes "1", not a word.
  EXPECT_EQ(number_text(48000), "48000");
  EXPECT_EQ(number_text(-1), "-1");
  EXPECT_EQ(number_text(true), "1");
}

TEST(RequestText, ArgumentsFollowTheKeywordAfterSingleBlanks) {
  EXPECT_EQ(request_text("spawn_player", 3.0, 7.5, 0, std::string("main"), "anna", 48000),
            "spawn_player 3 7.5 0 main anna 48000");
  // An empty argument still gets its blank, so the text ends in one; a keyword alone has none.
  EXPECT_EQ(request_text("mpacket", std::string()), "mpacket ");
  EXPECT_EQ(request_text("close"), "close");
}
