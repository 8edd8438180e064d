#pragma once

// Support tickets, as spoken views in the game window: a ticket is read out
// (its title, its state and its text) in a modal message; where the server
// allows a reply, the player may type one, and a new ticket is asked for as
// a subject and a text. What the player writes goes to the server reliably
// on channel 0, fields separated by FIELD_SEPARATOR:
//   "ticketreply " title, reply        (ticket_dialog)
//   "ticketreply2 " title, reply       (ticket_dialog2, the staff view)
//   "createticket " subject, text      (create_ticket_dialog)
// Cancelling (an empty answer) sends nothing.

#include <optional>
#include <string>

// `can_reply` and `closed` as the server sent them; no value counts as no.
void ticket_dialog(const std::string& title, const std::string& text,
                   std::optional<bool> can_reply, std::optional<bool> closed);
void ticket_dialog2(const std::string& title, const std::string& text,
                    std::optional<bool> can_reply, std::optional<bool> closed);
void create_ticket_dialog();
