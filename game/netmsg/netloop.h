#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/protocol.h"

// A message whose fields are missing or do not convert. Thrown by the
// field accessors below; the dispatch drops the message with one line on
// stderr and the game goes on.
struct bad_message : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One server message as the netloop call that received it holds it. Each
// call keeps its own copy, so the menus a handler opens (and the netloop
// calls nested inside them) never change it; g.e holds the newest event.
struct netmessage {
  int channel = 0;
  std::string message;              // the whole text (bytes on channel 19)
  std::vector<std::string> fields;  // field 0 is the keyword; empty when not split

  std::size_t size() const { return fields.size(); }
  // Field i; bad_message when the message has no such field.
  const std::string& field(std::size_t i) const;
  // Field i as a decimal number (whole or with a fraction, optional sign).
  double number(std::size_t i) const;
  // Field i as a whole number (decimal text, optional sign, no fraction).
  long long whole(std::size_t i) const;
  // Field i as an int; bad_message when out of range.
  int integer(std::size_t i) const;
  // Field i as a coordinate of a place: a number no farther from 0 than
  // the map's limit either way (bad_message beyond it). Every place the
  // server names is read through this, so no place it sends can carry
  // the game's numbers past what a map holds.
  double coordinate(std::size_t i) const;
  // Field i as a facing: a number taken to the nearest whole degree (a half
  // to the even one) and brought into 0..359 (370 is 10, -90 is 270), so
  // the turns and walk directions that add to it stay in range;
  // bad_message beyond what an int holds.
  int facing(std::size_t i) const;
  // The message without its leading keyword and the one blank after it
  // (only that occurrence: the rest is the server's text as sent).
  std::string rest() const;
};

// The check of netmessage::coordinate, for a place the server sends inside
// one field: the value when it lies within the map's limit, bad_message
// otherwise.
double map_coordinate(double value);

// A handler takes only the message; replies go out with g.n.send_reliable.
using message_handler = void (*)(const netmessage&);

// What a handler asks of the player. One that opens a menu, a dialog or a
// prompt while a text prompt is open waits until the prompt has closed, and
// then such messages run in the order they came, each once the one before
// it has been answered; the messages after it are handled meanwhile.
enum class asks {
  nothing,  // it changes the match, speaks or plays, and returns
  question, // it opens a menu, a dialog or a prompt
  // A question that changes the match for the player (the death menu, the
  // server going away): losing it would leave the client in a wrong state,
  // so while it waits it is never dropped; a later one of its keyword takes
  // its place.
  vital,
  // A builder form: a question whose prompts, and the yes/no and choosers
  // that complete it, are held as one prompt until its answers are sent,
  // so that no menu comes between the fields of a half-filled form.
  form,
};

// One row of a keyword table: field 0 equal to `keyword`, at least
// `min_fields` and at most `max_fields` fields (keyword included; 0 = no
// bound) selects `handler`. A message whose field count is outside its
// row's bounds is taken as one with an unknown keyword.
struct keyword_row {
  std::string_view keyword;  // its length is known once, not on every message
  std::size_t min_fields;
  message_handler handler;
  std::size_t max_fields = 0;
  asks of_player = asks::nothing;
};

// The rows of one channel's keywords in their order, one row per keyword,
// found in one lookup rather than by a walk past every other keyword (on
// the commands channel that walk cost a text more than all the rest of its
// handling).
class keyword_table {
 public:
  keyword_table() = default;
  keyword_table(std::initializer_list<keyword_row> rows);
  keyword_table& operator=(std::initializer_list<keyword_row> rows);

  // Adds a row at the end; a row for a keyword already there takes that
  // row's place instead.
  void push_back(const keyword_row& row);
  // The row of `keyword` when its field bounds hold `fields`, or none.
  const keyword_row* find(std::string_view keyword, std::size_t fields) const;
  // Whether any row has `keyword`.
  bool knows(std::string_view keyword) const { return at_.contains(keyword); }

  // The rows in their order. A row may be changed in place but for its
  // keyword, which the index holds.
  std::vector<keyword_row>::iterator begin() { return rows_.begin(); }
  std::vector<keyword_row>::iterator end() { return rows_.end(); }
  std::vector<keyword_row>::const_iterator begin() const { return rows_.begin(); }
  std::vector<keyword_row>::const_iterator end() const { return rows_.end(); }

 private:
  std::vector<keyword_row> rows_;
  // Where each keyword's row is. The keys view the text the rows' keywords
  // view.
  std::unordered_map<std::string_view, std::size_t> at_;
};

// The tables the dispatch walks, filled in dispatch_table.cpp (the one
// place where a new handler gets its slot).
struct dispatch_tables {
  // Per-call frame work, run on every call whatever the event, in order.
  std::vector<void (*)()> frame_work;
  // Voice playback steps, run after the frame work on every call.
  std::vector<void (*)()> voice_playback;
  // Whole-channel handlers (null: nothing handles the channel yet).
  message_handler inventory = nullptr;        // channel 19, bytes
  message_handler chat = nullptr;             // channel 1
  message_handler misc_text = nullptr;        // channel 2
  message_handler positional_sound = nullptr; // channel 3
  message_handler player_update = nullptr;    // channel 20
  // The keyword tables of channels 4 and 0, in the protocol's order.
  keyword_table map_edit;
  keyword_table commands;
};
const dispatch_tables& netmsg_tables();

// The most fields a message may split into; a longer one is dropped.
// Every field costs a string object whatever its length, so a packet of
// nothing but blanks would otherwise take some thirty times its own size
// in memory and stall the frame; no message of the game comes near this.
inline constexpr std::size_t max_message_fields = std::size_t{1} << 21;

// Splits `text` at every single blank (empty fields between adjacent
// blanks are kept). bad_message beyond max_message_fields.
std::vector<std::string> split_fields(const std::string& text);
// The number of fields split_fields makes of `text`, counted without
// making them. bad_message beyond max_message_fields.
std::size_t count_fields(const std::string& text);
// Splits a channel-4 message: at FIELD_SEPARATOR when it holds one, else at
// single blanks. bad_message beyond max_message_fields.
std::vector<std::string> split_map_edit_fields(const std::string& text);

// How many messages that ask the player something wait while a text
// prompt is open (the newest; a message that comes again whole takes the
// place of the earlier one); each further one drops the oldest, with one
// line on stderr. Vital questions wait besides these, one of each keyword.
inline constexpr std::size_t max_waiting_questions = 4;

// One call of the network pump: takes at most one event (request true
// polls g.n, or takes the oldest message that waited for a prompt to close
// once none is open and no message that waited is still being answered;
// false re-applies g.e), files voice frames, runs the frame
// work and voice playback, pumps the window events when `events` is true,
// and applies the one message the event carries. A lost connection speaks,
// resets, waits and throws unwind_to_login.
void netloop(bool events = false, bool request = true);
// The same with other tables (tests).
void netloop(const dispatch_tables& tables, bool events, bool request);

// Applies one message (already copied from the event) through its
// channel's handler or keyword table; a malformed message is dropped with one
// line on stderr. The unwinding exceptions pass through.
void dispatch_message(const netmessage& msg, const dispatch_tables& tables = netmsg_tables());


// Forgets the messages waiting for a prompt to close: they belong to a
// match that is over.
void drop_waiting_questions();
