// The framing and the dispatch of server messages: channel handlers, split
// rules, keyword rule, voice frames, malformed messages, nested calls and
// the lost connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/netmsg/netloop.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "tests/support/speech_log.h"

using namespace std::chrono_literals;

namespace {

std::vector<std::string> reached;  // "<handler>:<field>|<field>..." per call

std::string joined(const netmessage& msg) {
  std::string out;
  for (std::size_t i = 0; i < msg.fields.size(); ++i) out += (i ? "|" : "") + msg.fields[i];
  return out;
}

template <const char* Name>
void record(const netmessage& msg) {
  reached.push_back(std::string(Name) + ":" + (msg.fields.empty() ? msg.message : joined(msg)));
}

constexpr char ping[] = "ping", pong[] = "pong", zone[] = "zone", inventory[] = "inventory", chat[] = "chat",
               misc[] = "misc", positional[] = "positional", update[] = "update", door_kind[] = "door";

// A handler that converts a field the message may not hold.
void strict(const netmessage& msg) {
  int value = msg.integer(1);
  reached.push_back("strict:" + std::to_string(value));
}

// A handler with a conversion of its own.
void own_conversion(const netmessage& msg) { reached.push_back("own:" + std::to_string(std::stoi(msg.field(1)))); }

dispatch_tables test_tables() {
  dispatch_tables t;
  t.frame_work = {[] { reached.push_back("frame"); }};
  t.voice_playback = {[] { reached.push_back("voice"); }};
  t.inventory = record<inventory>;
  t.chat = record<chat>;
  t.misc_text = record<misc>;
  t.positional_sound = record<positional>;
  t.player_update = record<update>;
  t.map_edit = {{"zone", 0, record<zone>}};
  t.commands = {{"ping", 2, record<ping>}, {"pong", 0, record<pong>}, {"strict", 0, strict},
                {"own", 0, own_conversion}, {"door", 3, record<door_kind>, 3}};
  return t;
}

// Applies one received message through a netloop call that works on g.e.
void receive(const dispatch_tables& t, int channel, const std::string& message) {
  g.e = network_event{event_receive, channel, 1, message};
  netloop(t, false, false);
}

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_globals();
    build_globals();
    reached.clear();
    g.vcdata.reset();
    g.vcdata2.reset();
    g.connected = false;
  }
  testsupport::speech_log speech;
  dispatch_tables tables = test_tables();
};

}  // namespace

TEST_F(Dispatch, ChannelChainSplitAndKeywordRules) {
  struct row {
    int channel;
    std::string message;
    std::string handled;  // what the handler saw; "" when none ran
    std::string spoken;   // "" when nothing is spoken
  };
  const std::vector<row> rows = {
      {0, "ping 17", "ping:ping|17", ""},
      // The guard on the field count fails: the message is taken by no
      // row and is spoken whole.
      {0, "ping", "", "ping"},
      {0, "Welcome to the server, anna!", "", "Welcome to the server, anna!"},
      {0, "pong", "pong:pong", ""},
      // A row that wants an exact field count takes neither fewer nor more.
      {0, "door a b", "door:door|a|b", ""},
      {0, "door a", "", "door a"},
      {0, "door a b c", "", "door a b c"},
      // Single blanks: an empty field between two blanks is kept.
      {0, "pong a  b", "pong:pong|a||b", ""},
      {4, "zone{}[]north gate{}[]1 2 3", "zone:zone|north gate|1 2 3", ""},
      {4, "zone north gate", "zone:zone|north|gate", ""},
      {4, "rename something", "", ""},
      {19, std::string("\x01\x00\x02", 3), std::string("inventory:\x01\x00\x02", 13), ""},
      {1, "anna hello all", "chat:anna|hello|all", ""},
      {2, "a misc text", "misc:a misc text", ""},
      {3, "shot.ogg 1 2 3 main 100", "positional:shot.ogg|1|2|3|main|100", ""},
      {20, "move anna 1 2 3 main 90", "update:move|anna|1|2|3|main|90", ""},
      {7, "nobody listens", "", ""},
  };
  for (const row& r : rows) {
    reached.clear();
    speech.clear();
    receive(tables, r.channel, r.message);
    std::vector<std::string> expected = {"frame", "voice"};
    if (!r.handled.empty()) expected.push_back(r.handled);
    EXPECT_EQ(reached, expected) << "channel " << r.channel << ": " << r.message;
    std::vector<std::string> said;
    if (!r.spoken.empty()) said.push_back(r.spoken);
    EXPECT_EQ(speech.lines(), said) << "channel " << r.channel << ": " << r.message;
  }
}

TEST_F(Dispatch, VoiceFramesAreFiledBeforeAnyTypeTest) {
  receive(tables, 5, std::string("anna \x10\x00", 7));
  EXPECT_EQ(g.vcdata, std::string("anna \x10\x00", 7));
  receive(tables, 6, "bob xyz");
  EXPECT_EQ(g.vcdata2, "bob xyz");
  // Voice frames match no channel of the dispatch.
  EXPECT_EQ(reached, (std::vector<std::string>{"frame", "voice", "frame", "voice"}));
  EXPECT_TRUE(speech.lines().empty());
}

TEST_F(Dispatch, IdlePollRunsFrameWorkAndDispatchesNothing) {
  g.e = network_event{};
  netloop(tables, false, false);
  EXPECT_EQ(reached, (std::vector<std::string>{"frame", "voice"}));
}

TEST_F(Dispatch, MalformedMessagesAreDroppedAndTheGameGoesOn) {
  testing::internal::CaptureStderr();
  receive(tables, 0, "strict");           // field 1 missing
  receive(tables, 0, "strict 12abc");     // not a whole number
  receive(tables, 0, "own notanumber");   // the handler's own conversion fails
  receive(tables, 0, "strict 99999999999");
  receive(tables, 0, "strict 42");
  std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(reached.back(), "strict:42");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;
  EXPECT_NE(err.find("strict"), std::string::npos);
  EXPECT_EQ(err.find("12abc"), std::string::npos) << "field contents stay out of the log";
}

// A message that would split into more fields than any message of the
// game holds is dropped before it is split (a packet of blanks would
// otherwise cost many times its size in memory), and the game goes on.
TEST_F(Dispatch, OversizedMessagesAreDroppedBeforeTheSplit) {
  const std::vector<std::pair<int, std::string>> rows = {
      {0, std::string(max_message_fields, ' ')},
      {1, "anna" + std::string(max_message_fields, ' ')},
      {4, "zone" + [] {
         std::string s;
         for (std::size_t i = 0; i < max_message_fields; ++i) s += FIELD_SEPARATOR;
         return s;
       }()},
  };
  testing::internal::CaptureStderr();
  for (const auto& [channel, message] : rows) receive(tables, channel, message);
  receive(tables, 0, "pong after");
  std::string err = testing::internal::GetCapturedStderr();

  std::vector<std::string> expected;
  for (std::size_t i = 0; i < rows.size(); ++i) expected.insert(expected.end(), {"frame", "voice"});
  expected.insert(expected.end(), {"frame", "voice", "pong:pong|after"});
  EXPECT_EQ(reached, expected);
  EXPECT_TRUE(speech.lines().empty());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
  // One field fewer is still a message like any other.
  EXPECT_EQ(split_fields(std::string(max_message_fields - 1, ' ')).size(), max_message_fields);
}

// Whatever else a handler meets (a JSON text, a file, a library) drops that
// one message; the next one is handled.
TEST_F(Dispatch, AnyFailureOfAHandlerDropsOnlyItsMessage) {
  dispatch_tables t = tables;
  t.commands.push_back({"json", 0, [](const netmessage& m) { auto parsed = nlohmann::json::parse(m.rest()); (void)parsed; }});
  t.commands.push_back({"file", 0, [](const netmessage&) {
                          (void)std::filesystem::file_size("/nonexistent/kalvora/file");
                        }});
  t.commands.push_back({"alloc", 0, [](const netmessage&) { throw std::bad_alloc(); }});
  testing::internal::CaptureStderr();
  for (const char* text : {"json {not json", "file", "alloc"}) EXPECT_NO_THROW(receive(t, 0, text)) << text;
  receive(t, 0, "strict 42");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(reached.back(), "strict:42");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
}

TEST_F(Dispatch, UnwindingPassesThroughTheGuard) {
  dispatch_tables t = tables;
  t.commands.push_back({"accountlogin", 0, [](const netmessage&) { throw unwind_to_login{}; }});
  EXPECT_THROW(receive(t, 0, "accountlogin a b c"), unwind_to_login);
}

// A handler that opens a menu lets further netloop calls run inside it;
// its own message and fields stay as they were.
TEST_F(Dispatch, NestedCallsDoNotChangeTheOuterMessage) {
  static dispatch_tables nested;
  nested = tables;
  nested.commands.push_back({"menu", 0, [](const netmessage& msg) {
                               receive(nested, 4, "zone{}[]inner{}[]x");
                               receive(nested, 0, "pong inner");
                               reached.push_back("menu after:" + msg.message + "/" + joined(msg) + "/" +
                                                 std::to_string(msg.channel));
                             }});
  receive(nested, 0, "menu outer 1");
  EXPECT_EQ(reached.back(), "menu after:menu outer 1/menu|outer|1/0");
  EXPECT_EQ(g.e.message, "pong inner");  // g.e holds the newest event
}

TEST_F(Dispatch, LostConnectionSpeaksResetsWaitsAndUnwindsToLogin) {
  std::vector<std::string> steps;
  g.reset = [&](bool) { steps.push_back("reset"); };
  g.delay = [&](int ms) { steps.push_back("delay " + std::to_string(ms)); };
  g.connected = true;
  g.e = network_event{event_disconnect, 0, 1, ""};
  EXPECT_THROW(netloop(tables, false, false), unwind_to_login);
  EXPECT_EQ(steps, (std::vector<std::string>{"reset", "delay 2000"}));
  EXPECT_EQ(speech.lines(), std::vector<std::string>{"Connection lost from the server."});

  // Once the connection is known to be gone, a further disconnect changes nothing.
  steps.clear();
  g.connected = false;
  netloop(tables, false, false);
  EXPECT_TRUE(steps.empty());
}

TEST_F(Dispatch, SplitRules) {
  EXPECT_EQ(split_fields("a b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split_fields("a  b "), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(split_map_edit_fields("k{}[]a b{}[]"), (std::vector<std::string>{"k", "a b", ""}));
  EXPECT_EQ(split_map_edit_fields("k a{}b"), (std::vector<std::string>{"k", "a{}b"}));
  netmessage msg{0, "say say hello", split_fields("say say hello")};
  EXPECT_EQ(msg.rest(), "say hello");
}

// The server sends these keywords alone, with no field after them: each is
// taken by its row of the game's own tables, every other keyword sent
// alone by none. The list is written out, not read from the table, so a
// row that starts asking for a field is caught.
TEST_F(Dispatch, KeywordsSentAloneAreTakenByTheirRows) {
  const std::vector<std::string> map_edits = {
      "addzone", "removezone", "updatezone", "addplatform", "removeplatform", "updateplatform", "viewticket",
      "viewticket2",
  };
  const std::vector<std::string> commands = {
      "ticketcreate", "invcat", "buildzone", "buildsign", "buildchest", "buildecho", "addline", "editmap",
      "builddoor", "buildreverb", "buildeaxreverb", "buildtile", "buildhidden_area", "buildstairs", "buildwall",
      "buildwall2", "motorspawn", "motorunspawn", "parachute_start", "parachute_stop", "opensettings", "buildsrc",
      "buildsrc2", "buildelectric", "buildamb", "menueditline", "editline", "menudeleteline", "yesno", "drawtime",
      "reloading", "notreloading", "chatenable", "chatdisable", "isadmin", "isnotadmin", "isbuilder",
      "isnotbuilder", "ingroup", "notingroup", "incommunity", "notincommunity", "enablevoicechat",
      "disablevoicechat", "enablevoicechat2", "disablevoicechat2", "candraw", "cannotdraw", "canjump", "canduck",
      "facing", "walktime", "jumptime", "maxwalktime", "maxx", "maxy", "speedup", "cannotexit", "fallstart",
      "fallstop", "restartmotor", "motorvolume", "flashvolume", "echo", "echocommand", "input", "matchteammenu",
      "voicechatvolume", "playrange", "trackobj", "pm", "friend", "killn", "mapmessage", "groupmessage",
      "groupnotification", "communitymessage", "communitynotification", "nearinfo", "matchmessage",
      "itemmessage", "teammessage", "adminmessage", "launchmenu", "notify", "accountlogin", "mapname",
      "friendlist", "matchteam", "writefile", "pong", "reboot_server", "exiting", "noweaponauto", "pausesources",
      "near", "notnear", "died", "notdied", "maxaim", "sitstart", "sitstop", "setaim", "rainstart",
      "rainfinishstart", "rainfinishstop", "rainvolume", "rainstop", "inbike", "notinbike",
      "destroymolotofburning", "walkmod", "resetwalktime", "stopmoving", "startmoving", "matchwatch",
      "matchwatchstop", "matchwatchstopnoserver", "mapdata", "zombie", "jump", "hardland", "switchlang",
      "updatelang", "clip", "land", "fall", "die", "online", "online2",
  };
  // The game's tables, each handler replaced by one that records its
  // message: the rows and their guards are the game's.
  dispatch_tables t = netmsg_tables();
  t.frame_work.clear();
  t.voice_playback.clear();
  for (keyword_row& row : t.map_edit) row.handler = record<zone>;
  for (keyword_row& row : t.commands) row.handler = record<pong>;
  const auto check = [&](int channel, const keyword_table& table, const std::vector<std::string>& bare,
                         const char* name) {
    for (const keyword_row& row : table) {
      const std::string keyword(row.keyword);
      const bool taken = std::find(bare.begin(), bare.end(), keyword) != bare.end();
      reached.clear();
      receive(t, channel, keyword);
      EXPECT_EQ(reached, taken ? std::vector<std::string>{name + (":" + keyword)} : std::vector<std::string>{})
          << keyword << (taken ? " alone was taken by no row" : " alone was taken by its row");
    }
    for (const std::string& keyword : bare)
      EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const keyword_row& row) { return row.keyword == keyword; }))
          << keyword << " is no row of channel " << channel;
  };
  check(4, t.map_edit, map_edits, zone);
  check(0, t.commands, commands, pong);
}
