// Builder forms: the answers record, the line split, and the form run
// through the real text prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/menus/builder_form.h"
#include "game/menus/builder_form_specs.h"
#include "tests/builder/builder_fixture.h"

using namespace buildertest;

// Lookups compare names exactly and find the first of equal names; a name
// the record lacks gives "" and -1, which num also gives for an answer of
// -1.
TEST(binput, looks_answers_up_by_exact_name) {
  const binput a({"minx", "text", "minx", "neg"}, {"1.50", " Two  Words ", "9", "-1"});
  struct row {
    std::string name;
    std::string str;
    double num;
  };
  const std::vector<row> rows = {
      {"minx", "1.50", 1.5}, {"MINX", "", -1}, {"minx ", "", -1}, {"neg", "-1", -1}, {"absent", "", -1},
  };
  for (const row& r : rows) {
    EXPECT_EQ(a.str(r.name), r.str) << r.name;
    EXPECT_EQ(a.num(r.name), r.num) << r.name;
  }
  EXPECT_EQ(a.str("text"), " Two  Words ") << "kept as typed";
  EXPECT_THROW(a.num("text"), std::invalid_argument);
  const binput none({}, {});
  EXPECT_EQ(none.str("minx"), "");
  EXPECT_EQ(none.num("minx"), -1);
  // Answers shorter than the names (never made by a form) read as absent.
  const binput short_answers({"a", "b"}, {"1"});
  EXPECT_EQ(short_answers.str("b"), "");
  EXPECT_EQ(short_answers.num("b"), -1);
}

TEST(binput, delinear_cuts_at_every_line_break) {
  EXPECT_EQ(delinear("a\nbb\nc c"), (std::vector<std::string>{"a", "bb", "c c"}));
  EXPECT_EQ(delinear("one"), (std::vector<std::string>{"one"}));
  EXPECT_EQ(delinear("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
}

// The chest form asks its three prompts in order and gives the answers as
// typed; a lone blank is an answer.
TEST_F(builder_test, FormAsksEachPromptAndKeepsTheAnswers) {
  std::optional<binput> result;
  {
    form_player player(speech_, {{"enter the x of chest", "10"}, {"enter the y of chest", " "},
                                 {"enter the z of chest", "0.50"}});
    result = builder_input(chest_form);
    EXPECT_EQ(player.finish(), "");
  }
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->innames, (std::vector<std::string>{"minx", "miny", "minz"}));
  EXPECT_EQ(result->indata, (std::vector<std::string>{"10", " ", "0.50"}));
  EXPECT_TRUE(sent().empty());
}

// Escape, or Enter on an empty entry, cancels: "canceled" once, and the
// prompts after it are never asked.
TEST_F(builder_test, AnEmptyAnswerCancelsTheForm) {
  for (bool escape : {true, false}) {
    speech_.clear();
    std::optional<binput> result;
    {
      form_player player(speech_, {{"enter the x of chest", "10"}, {"enter the y of chest", "", escape}});
      result = builder_input(chest_form);
      EXPECT_EQ(player.finish(), "");
    }
    EXPECT_FALSE(result.has_value());
    const auto said = speech_.lines();
    EXPECT_EQ(std::count(said.begin(), said.end(), "canceled"), 1);
    EXPECT_EQ(std::count(said.begin(), said.end(), "enter the z of chest"), 0);
  }
}

// The prompt is everything after the line's first "=", TABs removed first;
// an empty spec asks and says nothing; a spec of TABs alone asks nothing and
// gives an empty record.
TEST_F(builder_test, PromptsAreWholeAndTabsCarryNoMeaning) {
  std::optional<binput> result;
  {
    form_player player(speech_,
                       {{"enter the speed to move the player to the destination in Milliseconds (1000=1second)", "750"},
                        {"a=b", "x"}});
    result = builder_input("s=enter the speed to move the player to the destination in Milliseconds (1000=1second)"
                           "\n\tke\ty=a=\tb");
    EXPECT_EQ(player.finish(), "");
  }
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->innames, (std::vector<std::string>{"s", "key"}));
  EXPECT_EQ(result->indata, (std::vector<std::string>{"750", "x"}));

  speech_.clear();
  EXPECT_FALSE(builder_input("").has_value());
  const auto tabs = builder_input("\t\t");
  ASSERT_TRUE(tabs.has_value());
  EXPECT_TRUE(tabs->innames.empty());
  EXPECT_TRUE(speech_.lines().empty());
}
