// The sound-number test and the conversions of message fields.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "game/menus/value_conversions.h"
#include "game/netmsg/sound_number.h"

// A text passes when something is left after taking out its dots and minus signs, and all of that
// is ASCII digits. "1-2" leaves "12" and passes though it is no number, ".-." leaves nothing, and
// "+4" keeps its plus sign.
TEST(SoundNumber, DigitsWithDotsAndMinusSignsAnywhere) {
  struct row {
    const char* text;
    bool passes;
  };
  const row rows[] = {
      {"12", true},    {"-3", true},   {"4.25", true}, {"-0.5", true}, {"1-2", true},
      {"1..2", true},  {"--7", true},  {"0", true},    {"1e5", false}, {"+4", false},
      {"12a", false},  {"north", false}, {"", false},  {"-", false},   {".-.", false},
      {"١٢", false},  // digits of another script
      {" 1", false},
  };
  for (const row& r : rows) EXPECT_EQ(is_sound_number(r.text), r.passes) << '"' << r.text << '"';
}

// Only the two words count, in any mix of letter case. Everything else, even "1", "0" or a word
// with a blank beside it, gives no value instead of false.
TEST(ValueConversions, StrtoboolKeepsItsThirdValue) {
  struct row {
    const char* text;
    std::optional<bool> value;
  };
  const row rows[] = {
      {"true", true},      {"True", true},        {"TRUE", true},   {"tRuE", true},
      {"false", false},    {"False", false},      {"FALSE", false}, {" true", std::nullopt},
      {"true ", std::nullopt}, {"yes", std::nullopt}, {"1", std::nullopt}, {"0", std::nullopt},
      {"", std::nullopt},  {"truex", std::nullopt},
  };
  for (const row& r : rows) EXPECT_EQ(strtobool(r.text), r.value) << '"' << r.text << '"';
}

TEST(ValueConversions, StnAndDummy) {
  EXPECT_EQ(stn("-1"), -1);
  EXPECT_EQ(stn("12"), 12);
  EXPECT_EQ(stn("2.5"), 2.5);
  // The whole text must be a plain number: std::stod alone would read 12 from "12a" and would
  // accept "nan" and "0x10".
  for (const char* bad : {"", "abc", "12a", "nan", "0x10"}) EXPECT_THROW(stn(bad), std::invalid_argument) << bad;

  int facing = 270;
  EXPECT_EQ(&dummy(facing), &facing);  // the very value, not a copy
  EXPECT_EQ(dummy(270), 270);
  std::optional<int> none;
  EXPECT_FALSE(dummy(none).has_value());
  // Checked at compile time: an lvalue comes back as a plain reference, so callers can write
  // through it.
  static_assert(std::is_same_v<decltype(dummy(facing)), int&>);
}
