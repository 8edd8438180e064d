#pragma once

// Support tickets: a view of one ticket (its title and text), with a reply
// offered when `can_reply` is true and the ticket marked closed when
// `closed` is true (no value: unknown, treated as false), and the form for
// a new ticket. Shown as accessible windows of the window toolkit when a
// display is there, else read out in the game window; replies and new
// tickets go to the server reliably on channel 0.

#include <optional>
#include <string>

void ticket_dialog(const std::string& title, const std::string& text,
                   std::optional<bool> can_reply, std::optional<bool> closed);
// The staff view of a ticket: the same, answering as staff.
void ticket_dialog2(const std::string& title, const std::string& text,
                    std::optional<bool> can_reply, std::optional<bool> closed);
void create_ticket_dialog();
