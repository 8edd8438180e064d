#pragma once

#include <string>

// The per-frame callback of the server's friends menu ("friendpmchoose").
// Runs the world update, then acts on the friend of the focused entry (the
// entry's name up to its first ", "):
//   Space        copies the friend's name and says "<name> copied";
//   Shift+Enter  asks for the friend's statistics ("friendstats <name>")
//                and empties the menu, which then closes;
//   Enter        announces typing ("is_typing <name>"), asks for a private
//                message and hands a non-empty one to its own thread; an
//                empty one withdraws the announcement ("is_not_typing").
// The keypad Enter is Enter. With no entry focused nothing happens.
void friendpm();

// Sends one private message: translated first when g.should_translate is
// on (with g.sendsourcelang and g.sendtargetlang as they are when it runs),
// then "/pm <recipient> <message>", reliable, on channel 1. A translation
// that gives nothing says "No language selected for translation" and sends
// nothing. Meant as the body of a thread of its own: it never throws; a
// failure ends it with one line on stderr.
void send_private_message(std::string message, std::string recipient);
