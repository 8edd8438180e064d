#include "engine/util/utf8.h"

#include <gtest/gtest.h>

TEST(ValidUtf8, KeepsValidTextAndReplacesEachBadSubpartOnce) {
  const std::string r = "\xef\xbf\xbd";  // U+FFFD
  struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"\x80", r},                                 // stray continuation byte
      {"a\xff" "b", "a" + r + "b"},                // never valid
      {"\xc3", r},                                 // truncated at the end
      {"\xe2\x82" "x", r + "x"},                   // truncated in the middle: one replacement
      {"\xf0\x9f\x98", r},                         // truncated four-byte sequence
      {"\xc0\xaf", r + r},                         // overlong
      {"\xe0\x80\xaf", r + r + r},                 // overlong three-byte
      {"\xed\xa0\x80", r + r + r},                 // surrogate
      {"\xf4\x90\x80\x80", r + r + r + r},         // above U+10FFFF
      {"ok \xc3\xa9\xff", "ok \xc3\xa9" + r},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_utf8(c.in), c.out) << testing::PrintToString(c.in);
}

// Long plain runs are passed over a word at a time: a bad byte or a
// character of several bytes at any place of such a run is still seen.
TEST(ValidUtf8, FindsWhatFollowsAPlainRunAtEveryOffset) {
  const std::string r = "\xef\xbf\xbd";
  for (std::size_t at = 0; at < 20; ++at) {
    const std::string before(at, 'a'), after(11, 'b');
    EXPECT_EQ(valid_utf8(before + "\xff" + after), before + r + after) << at;
    EXPECT_EQ(valid_utf8(before + "\xe2\x82" + after), before + r + after) << at;
    EXPECT_EQ(valid_utf8(before + "\xc3\xa9" + after), before + "\xc3\xa9" + after) << at;
    EXPECT_TRUE(is_utf8(before + "\xf0\x9f\x98\x80" + after)) << at;
    EXPECT_FALSE(is_utf8(before + "\xf0\x9f\x98" + after)) << at;
  }
}
