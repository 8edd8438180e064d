/*
 * Checks the string helpers against fixed inputs and results: cutting text at a separator,
 * replacing, finding and counting by character, and reading numbers. The tests share no state and
 * can run in any order. A search that finds nothing returns -1, while text that is no number
 * throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/util/variable_management.h"

using pieces = std::vector<std::string>;

// The separator is matched as one whole string, not as a set of characters, so {}[] does not cut
// a{}b[]c. Two neighbouring separators enclose an empty piece, and empty text still gives one
// piece.
TEST(StringSplit, WholeSeparatorAndEmptyPiecesKept) {
  struct {
    std::string text, separator;
    pieces expected;
  } cases[] = {
      {"fire pistol", " ", {"fire", "pistol"}},
      {"a  b", " ", {"a", "", "b"}},
      {" a ", " ", {"", "a", ""}},
      {"", " ", {""}},
      {"zone{}[]my zone{}[]12", "{}[]", {"zone", "my zone", "12"}},
      {"a{}b[]c", "{}[]", {"a{}b[]c"}},
      {"x{}[]{}[]", "{}[]", {"x", "", ""}},
      {"input+=1a+=1b", "+=1", {"input", "a", "b"}},
      {"1+=11", "+=1", {"1", "1"}},
      {"name<item<1", "<", {"name", "item", "1"}},
      {"one\ntwo\n", "\n", {"one", "two", ""}},
      {"abc", "", {"abc"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(string_split(c.text, c.separator, false), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(string_split(c.text, c.separator, true), c.expected) << '"' << c.text << '"';
  }
}

TEST(StringReplace, FirstOrEveryOccurrence) {
  EXPECT_EQ(string_replace("pm bob: pm me", "pm ", "", false), "bob: pm me");
  EXPECT_EQ(string_replace("banned x banned y", "banned ", "", true), "x y");
  EXPECT_EQ(string_replace("a[SPCE]b[SPCE]c", "[SPCE]", " ", true), "a b c");
  // Inserted text is not searched again, so three a's become six and the replacing ends.
  EXPECT_EQ(string_replace("aaa", "a", "aa", true), "aaaaaa");
  EXPECT_EQ(string_replace("abc", "", "x", true), "abc");
  EXPECT_EQ(string_replace("abc", "z", "x", true), "abc");
}

TEST(StringPositions, CountCharactersNotBytes) {
  EXPECT_EQ(string_contains("you are banned", "banned", 1), 8);
  EXPECT_EQ(string_contains("wallbrick", "wall", 1), 0);
  EXPECT_EQ(string_contains("grass", "wall", 1), -1);
  // The last argument picks the occurrence, counted from 1, while the position counts from 0: the
  // second dash is at 3.
  EXPECT_EQ(string_contains("a-b-c", "-", 2), 3);
  EXPECT_EQ(string_contains("a-b-c", "-", 3), -1);
  EXPECT_EQ(string_contains("abc", "", 1), -1);
  EXPECT_EQ(string_contains("abc", "a", 0), -1);
  // ç and ğ take two bytes each, so wall starts at byte 6 but at character 4.
  EXPECT_EQ(string_contains("çağ wall", "wall", 1), 4);

  EXPECT_EQ(string_len("çağ"), 3);
  EXPECT_EQ(string_len(std::string("a\xff")), 2);
  EXPECT_EQ(string_left("wallbrick", 4), "wall");
  EXPECT_EQ(string_left("çağdaş", 2), "ça");
  EXPECT_EQ(string_left("ab", 5), "ab");
  EXPECT_EQ(string_left("ab", -1), "");
  EXPECT_EQ(string_right("çağdaş", 3), "daş");
  EXPECT_EQ(string_right("ab", 5), "ab");
  EXPECT_EQ(string_trim_left("misc12 hello there", string_len("misc12") + 1), "hello there");
  EXPECT_EQ(string_trim_left("ab", 5), "");
  EXPECT_EQ(string_trim_left("ab", 0), "ab");
}

TEST(StringNumbers, DigitsAndNumbersHaveOneMeaning) {
  for (const char* yes : {"0", "12", "007"}) EXPECT_TRUE(string_is_digits(yes)) << yes;
  for (const char* no : {"", "-3", "4.5", " 1", "1e5", "+4", "١٢"})
    EXPECT_FALSE(string_is_digits(no)) << no;

  struct {
    const char* text;
    double value;
  } numbers[] = {{"12", 12},   {"-3", -3},     {"4.25", 4.25}, {"-0.5", -0.5}, {"+4", 4},
                 {"1e3", 1000}, {" 7\r\n", 7}, {".5", 0.5},    {"5.", 5}};
  for (const auto& n : numbers) EXPECT_DOUBLE_EQ(string_to_number(n.text), n.value) << n.text;

  // The whole text must be a decimal number, apart from blanks around it. nan, inf and 0x10 are
  // refused although strtod accepts them, and 1e999 because it exceeds the range of a double.
  for (const char* bad : {"", " ", "abc", "12a", "nan", "inf", "0x10", "1e", "-", ".", "1,5",
                          "1e999", "--7", "1 2"})
    EXPECT_THROW(string_to_number(bad), std::invalid_argument) << bad;
}
