#pragma once

// The leave confirmation behind Escape (or the controller hat pushed
// left): settles the cases where the key means something else or leaving
// is refused, otherwise asks and waits for the answer while the world keeps
// running. A confirmed leave sends "close" and sets g.x (restarting
// g.xtimer); the frame then resets the match and goes to the account
// screen.
void exitfunction();
