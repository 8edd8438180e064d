// The messages that wait while a text prompt is open: which ones (every
// question and form of the dispatch table, nothing else), how many (a few,
// the newest, one per message, and every death and going away), in what order they
// run once the prompt has closed, and that a match's end forgets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/speech/input.h"
#include "game/netmsg/netloop.h"
#include "game/startup/match_reset.h"
#include "globals/globals.h"
#include "tests/match/match_fixture.h"
#include "tests/support/wait_limit.h"

using namespace std::chrono_literals;

namespace {

std::vector<std::string> reached;  // the messages handled, in order

void record(const netmessage& msg) { reached.push_back(msg.message); }

// The message, and whether a prompt was held while its handler ran.
void record_hold(const netmessage& msg) { reached.push_back(msg.message + (prompt_open() ? " (held)" : "")); }

// The game's own tables, each handler replaced by one that records its
// message: which rows wait, and the guards that select them, are the
// game's.
dispatch_tables recording_tables() {
  dispatch_tables t = netmsg_tables();
  t.frame_work.clear();
  t.voice_playback.clear();
  t.inventory = t.chat = t.misc_text = t.positional_sound = t.player_update = nullptr;
  for (keyword_row& row : t.map_edit) row.handler = record;
  for (keyword_row& row : t.commands) row.handler = record;
  t.commands.push_back({"marker", 0, record});
  return t;
}

struct question {
  int channel;
  std::string keyword;
};

// Every message that opens a prompt, a menu, a dialog or a form, named
// here rather than read from the table, so a row that stops waiting is
// caught.
const std::vector<question>& questions() {
  static const std::vector<question> list = {
      {4, "viewticket"},     {4, "viewticket2"},    {0, "ticketcreate"},     {0, "buildzone"},
      {0, "buildsign"},      {0, "buildchest"},     {0, "buildecho"},        {0, "addline"},
      {0, "editmap"},        {0, "builddoor"},      {0, "buildreverb"},      {0, "buildeaxreverb"},
      {0, "buildtile"},      {0, "buildhidden_area"}, {0, "buildstairs"},    {0, "buildwall"},
      {0, "buildwall2"},     {0, "opensettings"},   {0, "buildsrc"},         {0, "buildsrc2"},
      {0, "buildelectric"},  {0, "buildamb"},       {0, "menueditline"},     {0, "editline"},
      {0, "menudeleteline"}, {0, "yesno"},          {0, "input"},            {0, "matchteammenu"},
      {0, "voicechatvolume"}, {0, "launchmenu"},    {0, "exiting"},          {0, "die"},
  };
  return list;
}

bool is_question(int channel, std::string_view keyword) {
  return std::any_of(questions().begin(), questions().end(),
                     [&](const question& q) { return q.channel == channel && q.keyword == keyword; });
}

// A message the row takes: its keyword and as many fields as its guard asks
// (at least one).
std::string message_for(const keyword_row& row) {
  std::string text(row.keyword);
  const std::size_t fields = std::max<std::size_t>(row.min_fields, 2);
  for (std::size_t i = 1; i < fields; ++i) text += " 1";
  return text;
}

class waiting_questions : public match_test {
 protected:
  waiting_questions() {
    reached.clear();
    drop_waiting_questions();
  }
  ~waiting_questions() override { drop_waiting_questions(); }

  // Pumps the network as the frame does until the marker sent after the
  // messages has been handled.
  testing::AssertionResult take_until_marker() {
    server_.send(0, "marker");
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (std::find(reached.begin(), reached.end(), "marker") == reached.end()) {
      if (std::chrono::steady_clock::now() > deadline) return testing::AssertionFailure() << "the marker never came";
      netloop(tables_, false, true);
      std::this_thread::sleep_for(1ms);
    }
    reached.erase(std::find(reached.begin(), reached.end(), "marker"));
    return testing::AssertionSuccess();
  }
  // What runs once no prompt is open any more: the messages that waited.
  std::vector<std::string> after_the_prompt() {
    const std::vector<std::string> before = reached;
    EXPECT_TRUE(take_until_marker());
    std::vector<std::string> ran(reached.begin() + static_cast<std::ptrdiff_t>(before.size()), reached.end());
    return ran;
  }

  dispatch_tables tables_ = recording_tables();
};

}  // namespace

// Each question and form of the table waits while a prompt is open and
// runs once it has closed; every other message is handled at once.
TEST_F(waiting_questions, every_question_and_form_waits_and_nothing_else) {
  connect();
  for (const question& q : questions()) {
    const auto& table = q.channel == 4 ? tables_.map_edit : tables_.commands;
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const keyword_row& row) { return row.keyword == q.keyword; }))
        << q.keyword << " is no row of the dispatch table";
  }
  const auto check = [&](int channel, const keyword_row& row) {
    if (row.keyword == "marker") return;
    const std::string text = message_for(row);
    const bool question = is_question(channel, row.keyword);
    reached.clear();
    {
      const prompt_hold prompt;
      server_.send(channel, text);
      ASSERT_TRUE(take_until_marker()) << text;
      EXPECT_EQ(reached, question ? std::vector<std::string>{} : std::vector<std::string>{text})
          << text << (question ? " did not wait for the prompt" : " waited for the prompt");
    }
    EXPECT_EQ(after_the_prompt(), question ? std::vector<std::string>{text} : std::vector<std::string>{}) << text;
  };
  for (const keyword_row& row : tables_.map_edit) check(4, row);
  for (const keyword_row& row : tables_.commands) check(0, row);
}

// A builder form runs as one prompt from its first field to its last, so
// that no question comes between them; every other message runs with no
// prompt held, so that a menu it opens lets the questions in that come
// while it is open.
TEST_F(waiting_questions, a_form_is_held_as_one_prompt_and_nothing_else_is) {
  connect();
  for (auto* table : {&tables_.map_edit, &tables_.commands})
    for (keyword_row& row : *table)
      if (row.keyword != "marker") row.handler = record_hold;
  const auto check = [&](int channel, const keyword_row& row) {
    if (row.keyword == "marker") return;
    const std::string text = message_for(row);
    reached.clear();
    server_.send(channel, text);
    ASSERT_TRUE(take_until_marker()) << text;
    EXPECT_EQ(reached, std::vector<std::string>{text + (row.of_player == asks::form ? " (held)" : "")});
  };
  int forms = 0;
  for (const keyword_row& row : tables_.map_edit) check(4, row);
  for (const keyword_row& row : tables_.commands) {
    check(0, row);
    forms += row.of_player == asks::form;
  }
  EXPECT_GT(forms, 0);
}

// What waits is bounded: the same message again (its whole text) takes the
// place of the earlier one, and past a few the oldest goes, each with one
// line on stderr; a death or the server's going away is never pushed out,
// and a later one of its keyword takes its place in turn. What is kept
// runs in the order it came.
TEST_F(waiting_questions, a_few_wait_the_newest_in_their_order) {
  connect();
  const auto vital = [](const std::string& keyword) { return keyword == "exiting" || keyword == "die"; };
  // Every question three times over, each time with other fields, the
  // vital ones among them.
  std::vector<std::string> flood;
  std::vector<std::string> others;
  for (int round = 0; round < 3; ++round)
    for (const question& q : questions()) {
      flood.push_back(q.keyword + " %" + std::to_string(round));
      if (!vital(q.keyword)) others.push_back(flood.back());
    }
  const std::vector<std::string> newest(others.end() - static_cast<std::ptrdiff_t>(max_waiting_questions), others.end());
  // The vital ones where the first of each came, with the last one's text,
  // and the newest others, in the order they came.
  std::vector<std::string> flood_ran;
  for (const question& q : questions())
    if (vital(q.keyword)) flood_ran.push_back(q.keyword + " %2");
  flood_ran.insert(flood_ran.end(), newest.begin(), newest.end());
  const struct {
    const char* what;
    std::vector<std::string> sent;
    std::vector<std::string> ran;
    std::size_t dropped;
  } cases[] = {
      {"one of each", {"launchmenu shop 1", "yesno leave?", "input +=1x"}, {"launchmenu shop 1", "yesno leave?", "input +=1x"}, 0},
      {"questions that share their first field",
       {"yesno Do you want to buy the rope?", "yesno Do you want to leave the team?", "launchmenu shop 1", "launchmenu shop 2"},
       {"yesno Do you want to buy the rope?", "yesno Do you want to leave the team?", "launchmenu shop 1", "launchmenu shop 2"},
       0},
      {"the same question again",
       {"launchmenu shop 1", "yesno leave?", "launchmenu shop 1", "launchmenu bank 1"},
       {"yesno leave?", "launchmenu shop 1", "launchmenu bank 1"},
       1},
      {"a death and then more questions than wait",
       {"die", "yesno Buy the rope?", "yesno Sell the rope?", "yesno Leave the team?", "yesno Join the red team?",
        "yesno Trade with Rook?", "exiting"},
       {"die", "yesno Sell the rope?", "yesno Leave the team?", "yesno Join the red team?", "yesno Trade with Rook?", "exiting"},
       1},
      {"deaths and going aways again and again",
       {"die 1", "exiting 1", "yesno Buy the rope?", "die 2", "exiting 2", "die 3"},
       {"die 3", "exiting 2", "yesno Buy the rope?"},
       3},
      {"every question, three times over", flood, flood_ran, flood.size() - flood_ran.size()},
  };
  for (const auto& c : cases) {
    reached.clear();
    testing::internal::CaptureStderr();
    {
      const prompt_hold prompt;
      for (const std::string& text : c.sent) server_.send(text.starts_with("viewticket") ? 4 : 0, text);
      ASSERT_TRUE(take_until_marker()) << c.what;
      EXPECT_EQ(reached, std::vector<std::string>{}) << c.what;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(static_cast<std::size_t>(std::count(err.begin(), err.end(), '\n')), c.dropped) << c.what << "\n" << err;
    EXPECT_EQ(after_the_prompt(), c.ran) << c.what;
  }
}

// The match ends while questions wait: they belong to it, and the next
// match never hears them.
TEST_F(waiting_questions, the_end_of_the_match_forgets_them) {
  connect();
  {
    const prompt_hold prompt;
    server_.send(0, "launchmenu shop 1");
    server_.send(0, "yesno leave?");
    ASSERT_TRUE(take_until_marker());
    reset(false);
  }
  EXPECT_EQ(after_the_prompt(), std::vector<std::string>{});
}
