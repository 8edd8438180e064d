#pragma once

// Enters the match after login: readies the shared state, announces the
// player (with d true: spawn, aim mode, match token, starting weapons),
// sends the voice and option settings, re-opens the last server menu when
// d is false and the server-menu stack holds one, then runs the frame loop.
// Never returns normally: it is left only by an exception (a failure, or
// the unwinding of globals/unwind.h to the top level).
[[noreturn]] void game(bool d = true);

// The frame loop: kalvoraloop() over and over, with no pause of its own.
[[noreturn]] void frame_loop();
