#pragma once

// Returns "to the top level" of the game. The frame loop never returns on
// its own and menus nest inside it, so a new login or a trip back to the
// account screen would otherwise grow the call stack with every cycle.
// These are thrown from deep inside the frame (or an open menu) and caught
// only by the game module's top-level loop, which then starts the next
// step afresh. Every modal loop must let them pass untouched: never catch
// them with catch (...) without rethrowing.

// Start a new login from the top level (lost connection, "accountlogin",
// "reboot_server", "created").
struct unwind_to_login {};

// Leave the match for the front-end account screen.
struct unwind_to_account_screen {};
