// The numbers of the map's texts: each bound written in its shortest form
// (whole numbers as integers unless the exponent form is shorter), and
// read back as the same double.

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "engine/world/map.h"

namespace {

struct number_case {
  const char* given;    // as the map line gives it
  const char* written;  // as the texts write it
};

// Around the edges of the whole-number forms: the small numbers written
// digit by digit, the larger ones whose exponent form wins, and numbers
// that are not whole.
const number_case number_cases[] = {
    {"0", "0"},
    {"-0", "0"},
    {"0.0", "0"},
    {"7", "7"},
    {"+7", "7"},
    {"10", "10"},
    {"9999", "9999"},
    {"10000", "10000"},
    {"99999", "99999"},
    {"99999.5", "99999.5"},
    {"100000", "1e+05"},
    {"100001", "100001"},
    {"250000", "250000"},
    {"1000000", "1e+06"},
    {"-1", "-1"},
    {"-99999", "-99999"},
    {"-100000", "-1e+05"},
    {"-123456", "-123456"},
    {"0.5", "0.5"},
    {"-0.25", "-0.25"},
    {"1e-7", "1e-07"},
    {"0.1", "0.1"},
    {"1e2", "100"},
    {"999999.9999", "999999.9999"},
    {"00012", "12"},
    {" 42 ", "42"},
};

TEST(MapTextNumbers, BoundsAreWrittenInTheirShortestFormAndReadBackTheSame) {
  for (const number_case& c : number_cases) {
    SCOPED_TRACE(c.given);
    world_map m;
    const std::string g = c.given;
    ASSERT_EQ(m.load("platform:" + g + ":" + g + ":" + g + ":" + g + ":" + g + ":" + g + ":wood\n"), 1u);
    const std::string w = c.written;
    const std::vector<std::string> texts = m.texts("platform");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], w + ":" + w + ":" + w + ":" + w + ":" + w + ":" + w + ":wood");
    // The text names the same element an edit would: the same double.
    double given = 0, written = 0;
    const std::string trimmed = g.substr(g.find_first_not_of(" +"), g.find_last_not_of(' ') + 1);
    std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), given);
    std::from_chars(w.data(), w.data() + w.size(), written);
    EXPECT_EQ(written, given);
  }
}

TEST(MapTextNumbers, EveryKindWritesItsNumbersAsBefore) {
  world_map m;
  m.load(
      "sign:100000:-0:12.5:a:b\n"
      "reverb:0:10:0:10:0:5:1:1:0.32:0.89:1.49:0.83:0.05:0.007:1.26:0.011:0.994:0\n"
      "eaxreverb:0:1:0:1:0:1:1:2:3:4:5:6:7:8:9:10:-0.5:12:13:0.25:15:16:17:18:19:20:21:22\n"
      "staircase:5:1:0:1:0:1:stone:y:1\n"
      "zone:-3:3:-3:3:0:0:hall:trackable\n"
      "ignore_amb:1:2:3:4:5:6\n");
  EXPECT_EQ(m.texts("sign"), std::vector<std::string>{"1e+05:0:12.5:a:b"});
  EXPECT_EQ(m.texts("reverb"),
            std::vector<std::string>{"0:10:0:10:0:5:1:1:0.32:0.89:1.49:0.83:0.05:0.007:1.26:0.011:0.994:0"});
  EXPECT_EQ(m.texts("eaxreverb"),
            std::vector<std::string>{
                "0:1:0:1:0:1:1:2:3:4:5:6:7:8:9:10:-0.5:12:13:0.25:15:16:17:18:19:20:21:22"});
  EXPECT_EQ(m.texts("staircase"), std::vector<std::string>{"1:5:0:1:0:1:stone:y:1"});
  EXPECT_EQ(m.texts("zone"), std::vector<std::string>{"-3:3:-3:3:0:0:hall:trackable"});
  EXPECT_EQ(m.texts("ignore_amb"), std::vector<std::string>{"1:2:3:4:5:6"});
  EXPECT_EQ(m.element_text("zone", 0), "-3:3:-3:3:0:0:hall:trackable");
}

}  // namespace
