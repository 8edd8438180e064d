/*
 * Reads a ticket out in a modal message, then sends the player's reply, or a new ticket, to the
 * server as one text request. Both ticket views share one path and differ only in the keyword that
 * starts the request.
 */
#include "game/menus/ticket_dialogs.h"

#include "engine/speech/dlg.h"
#include "engine/speech/input.h"
#include "engine/speech/speech.h"
#include "game/request_text.h"
#include "net/protocol.h"

namespace {

void show_ticket(const char* reply_keyword, const std::string& title, const std::string& text,
                 std::optional<bool> can_reply, std::optional<bool> closed) {
  const bool is_closed = closed.value_or(false);
  dlg("Ticket " + title + (is_closed ? ", closed" : "") + ". " + text);
  // A closed ticket takes no reply, even when can_reply is true.
  if (is_closed || !can_reply.value_or(false)) return;
  const std::string reply = get_input("Type your reply, or press Escape to leave it");
  if (reply.empty()) return;
  // Title "Lag" and reply "Thanks" go out as "ticketreply Lag", the separator, then "Thanks".
  send_request(std::string(reply_keyword) + " " + title + FIELD_SEPARATOR + reply);
  speak("Reply sent.");
}

}  // namespace

void ticket_dialog(const std::string& title, const std::string& text,
                   std::optional<bool> can_reply, std::optional<bool> closed) {
  show_ticket("ticketreply", title, text, can_reply, closed);
}

void ticket_dialog2(const std::string& title, const std::string& text,
                    std::optional<bool> can_reply, std::optional<bool> closed) {
  show_ticket("ticketreply2", title, text, can_reply, closed);
}

void create_ticket_dialog() {
  const std::string subject = get_input("Subject of your ticket");
  // An empty subject ends it before the second question is asked.
  if (subject.empty()) return;
  const std::string text = get_input("Describe your problem");
  if (text.empty()) return;
  send_request("createticket " + subject + FIELD_SEPARATOR + text);
  speak("Ticket sent.");
}
