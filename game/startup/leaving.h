#pragma once

// The leave confirmation behind Escape (or the controller hat pushed
// left): settles the cases where the key means something else or leaving
// is refused, otherwise asks and waits for the answer while the world keeps
// running. A confirmed leave sends "close" and sets g.x (restarting
// g.xtimer); the frame then resets the match and goes to the account
// screen.
void exitfunction();

// Closes the server connection gracefully and waits a short bounded time
// until the server has taken it down: what was sent before (a "close")
// still reaches the server on a line that loses packets, and a connection
// made next cannot cut it off.
void leave_server();

// What closing the window (or SIGINT / SIGTERM, which arrive the same way)
// does, installed as the input pump's quit handler: the game is left as a
// confirmed leave leaves it (the server hears "close" during a match and a
// graceful disconnect, waited for a short bounded time), the settings are
// saved, and the process ends.
void end_on_window_close();
// Until the settings are read, closing the window just ends the process:
// the player has nothing to save yet, and a save would write start values
// over the settings file.
void end_on_window_close_before_settings();
