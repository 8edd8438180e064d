#include "game/netmsg/netloop.h"

#include <algorithm>
#include <deque>
#include <iostream>
#include <string_view>

#include "engine/input/events.h"
#include "engine/speech/input.h"
#include "engine/speech/speech.h"
#include "game/netmsg/map_loading.h"
#include "globals/globals.h"
#include "globals/unwind.h"

namespace {

// The row of a keyword table that takes the message, or none.
const keyword_row* find_row(const keyword_table& table, const netmessage& msg) {
  if (msg.fields.empty()) return nullptr;
  return table.find(msg.fields[0], msg.fields.size());
}

// Runs the row of one keyword table that takes the message. True when one
// took it.
bool apply_keyword(const keyword_table& table, const netmessage& msg) {
  const keyword_row* row = find_row(table, msg);
  if (!row) return false;
  if (row->of_player == asks::form) {
    const prompt_hold form;
    row->handler(msg);
  } else {
    row->handler(msg);
  }
  return true;
}

// What the message's handler asks of the player.
asks what_it_asks(const netmessage& msg, const dispatch_tables& t) {
  const keyword_row* row = msg.channel == CHANNEL_MAP_EDIT   ? find_row(t.map_edit, msg)
                           : msg.channel == CHANNEL_COMMANDS ? find_row(t.commands, msg)
                                                             : nullptr;
  return row ? row->of_player : asks::nothing;
}

// One line on stderr per dropped message. It names the keyword, never the
// fields: a field may hold a password.
void report_dropped(int channel, const std::string& keyword, const std::string& why) {
  std::cerr << "netloop: dropped a message on channel " << channel << " (" << keyword << "): " << why << "\n";
}

// Messages that would have asked the player something while a prompt was
// open, in the order they came.
struct waiting_question {
  network_event event;  // its channel and whole text tell one from another
  std::string keyword;
  bool vital;
};
std::deque<waiting_question> waiting_questions;
// How many of them are not vital: the ones the bound counts.
std::size_t waiting_others = 0;
// True while a question that waited is being asked: the next one waits
// for its answer.
bool asking_a_waited_question = false;

// Files a question for when the prompt has closed. The same message again
// (channel and whole text) takes the place of the earlier one, and past a
// few the oldest goes: however much a server asks while the player types,
// the player is only a few answers away from the match. A vital question
// is never dropped and pushes out nothing; a later one of its keyword
// takes its place in turn, text and all: the player needs one death menu
// and one farewell however often the server says so while he types, and
// so a flood of them costs no more than one.
void wait_for_the_prompt(network_event event, const netmessage& msg, bool vital) {
  const std::string keyword = msg.fields.empty() ? std::string() : msg.fields[0];
  if (vital) {
    const auto earlier = std::find_if(waiting_questions.begin(), waiting_questions.end(), [&](const waiting_question& q) {
      return q.vital && q.event.channel == event.channel && q.keyword == keyword;
    });
    if (earlier != waiting_questions.end()) {
      report_dropped(event.channel, keyword, "a later one took its place while a prompt was open");
      earlier->event = std::move(event);
      return;
    }
  } else {
    const auto same = std::find_if(waiting_questions.begin(), waiting_questions.end(), [&](const waiting_question& q) {
      return !q.vital && q.event.channel == event.channel && q.event.message == event.message;
    });
    if (same != waiting_questions.end()) {
      report_dropped(event.channel, keyword, "the same question came again while a prompt was open");
      waiting_questions.erase(same);
      --waiting_others;
    } else if (waiting_others >= max_waiting_questions) {
      const auto oldest = std::find_if(waiting_questions.begin(), waiting_questions.end(),
                                       [](const waiting_question& q) { return !q.vital; });
      report_dropped(oldest->event.channel, oldest->keyword, "too many questions came while a prompt was open");
      waiting_questions.erase(oldest);
      --waiting_others;
    }
    ++waiting_others;
  }
  waiting_questions.push_back({std::move(event), keyword, vital});
}

// The next event: once no prompt is open and no question that waited is
// being asked, the oldest message that waited; otherwise the server's.
// `waited` tells which.
network_event next_event(bool& waited) {
  waited = !waiting_questions.empty() && !prompt_open() && !asking_a_waited_question;
  if (!waited) return g.n.request();
  network_event e = std::move(waiting_questions.front().event);
  if (!waiting_questions.front().vital) --waiting_others;
  waiting_questions.pop_front();
  return e;
}

// Marks a question that waited as being asked while its handler runs
// (its menu's own loop included), however the handler ends.
class asking_waited {
 public:
  explicit asking_waited(bool waited) : waited_(waited) {
    if (waited_) asking_a_waited_question = true;
  }
  ~asking_waited() {
    if (waited_) asking_a_waited_question = false;
  }
  asking_waited(const asking_waited&) = delete;
  asking_waited& operator=(const asking_waited&) = delete;

 private:
  bool waited_;
};

void call(message_handler handler, const netmessage& msg) {
  if (handler) handler(msg);
}

constexpr std::string_view whole_map_keyword = "mapdata";
constexpr std::string_view whole_map_lead = "mapdata ";

// Splits what the message's channel splits.
void split_message(netmessage& msg, const dispatch_tables& t) {
  switch (msg.channel) {
    case CHANNEL_MAP_EDIT:
      msg.fields = split_map_edit_fields(msg.message);
      break;
    case CHANNEL_COMMANDS:
      // A map is one text after the keyword, blanks and all: its handler
      // reads only that (netmessage::rest), so it is never cut into fields
      // (a large map holds more blanks than a message may have fields), nor
      // copied for a field of its own.
      if (msg.message.starts_with(whole_map_lead)) {
        msg.fields = {std::string(whole_map_keyword)};
        break;
      }
      // A text whose first word no row takes is spoken whole, and nothing
      // reads its fields: it is only bounded, not cut into them (a burst
      // of texts would otherwise cost a list of words each).
      if (!t.commands.knows(std::string_view(msg.message).substr(0, msg.message.find(' ')))) {
        count_fields(msg.message);
        break;
      }
      msg.fields = split_fields(msg.message);
      break;
    case CHANNEL_CHAT:
    case CHANNEL_POSITIONAL_SOUND:
    case CHANNEL_PLAYER_UPDATE:
      msg.fields = split_fields(msg.message);
      break;
    default:  // misc text and byte payloads stay whole
      break;
  }
}

// The server is gone: say so, clear the match and start a new login from
// the top level (never nested inside this frame and the menus around it).
[[noreturn]] void connection_lost() {
  speak("Connection lost from the server.");
  g.reset();
  g.delay(2000);
  throw unwind_to_login{};
}

}  // namespace

void dispatch_message(const netmessage& msg, const dispatch_tables& t) {
  try {
    switch (msg.channel) {
      case CHANNEL_INVENTORY:
        call(t.inventory, msg);
        break;
      case CHANNEL_MAP_EDIT:
        apply_keyword(t.map_edit, msg);  // unknown map edits are ignored
        break;
      case CHANNEL_COMMANDS:
        if (!apply_keyword(t.commands, msg)) speak(msg.message);
        break;
      case CHANNEL_CHAT:
        call(t.chat, msg);
        break;
      case CHANNEL_MISC_TEXT:
        call(t.misc_text, msg);
        return;
      case CHANNEL_POSITIONAL_SOUND:
        call(t.positional_sound, msg);
        break;
      default:
        break;
    }
    if (msg.channel == CHANNEL_PLAYER_UPDATE) call(t.player_update, msg);
  } catch (const bad_message& error) {
    report_dropped(msg.channel, msg.fields.empty() ? std::string() : msg.fields[0], error.what());
  } catch (const std::logic_error&) {
    // A handler's own conversion or index that the message did not satisfy.
    report_dropped(msg.channel, msg.fields.empty() ? std::string() : msg.fields[0], "malformed");
  } catch (const std::exception& error) {
    // Anything else a handler meets (a file, a JSON text, a library) fails
    // that one message, never the game. The unwinding types are no
    // std::exception and pass on.
    report_dropped(msg.channel, msg.fields.empty() ? std::string() : msg.fields[0], error.what());
  }
}

void netloop(const dispatch_tables& tables, bool events, bool request) {
  // While a map is being read, no later message is taken: each waits in the
  // network's queue for the map it was sent for. An event given to apply
  // (request false) waits for the map instead, and is applied whole, a map
  // it carries included: the login and the tests that hand one in expect
  // its effect when the call returns.
  if (!finish_map_load(!request)) g.e = network_event{};
  bool waited = false;
  try {
    if (request && !map_load_pending()) g.e = next_event(waited);
    if (g.e.channel == CHANNEL_VOICE) {
      g.vcdata = g.e.message;
    } else if (g.e.channel == CHANNEL_COMMUNITY_VOICE) {
      g.vcdata2 = g.e.message;
    }
  } catch (const std::exception&) {
    return;  // the next call polls again
  }
  // This call's own copy: nested calls (menus a handler opens) replace g.e.
  const int type = g.e.type;
  netmessage msg;
  msg.channel = g.e.channel;
  // A whole map that this call took itself moves into its copy: only its
  // handler reads that text, and it may be tens of megabytes. Every other
  // text stays in g.e too, and an event handed in stays whole, to be
  // applied again.
  if (type == event_receive) {
    const bool own_map = request && g.e.channel == CHANNEL_COMMANDS && g.e.message.starts_with(whole_map_lead);
    msg.message = own_map ? std::move(g.e.message) : g.e.message;
  }

  for (auto step : tables.frame_work) step();
  if (events) process_events();
  for (auto step : tables.voice_playback) step();

  if (type == event_disconnect) {
    if (g.connected) connection_lost();
    return;
  }
  if (type != event_receive) return;
  try {
    split_message(msg, tables);
  } catch (const bad_message& error) {
    report_dropped(msg.channel, std::string(), error.what());
    return;
  }
  if (request && prompt_open()) {
    const asks question = what_it_asks(msg, tables);
    if (question != asks::nothing) {
      wait_for_the_prompt(network_event{type, msg.channel, g.e.peer_id, std::move(msg.message)}, msg,
                          question == asks::vital);
      return;
    }
  }
  const asking_waited asking(waited);
  dispatch_message(msg, tables);
  if (!request) finish_map_load(true);
}

void netloop(bool events, bool request) { netloop(netmsg_tables(), events, request); }

void drop_waiting_questions() {
  waiting_questions.clear();
  waiting_others = 0;
}
