#pragma once

// One pass of the world's housekeeping, in a fixed order: the sonar, end
// of a weapon draw, mouse state, the once-a-second clean-up, the other
// players' voice sources and zone effects (once a second; attaching an
// effect ends the pass there), the network poll (g.netloop: once, or again
// while events stay queued, for up to a millisecond), muting while
// the window has no focus, the map's ambience sources, the position watch,
// the position vector used by jumps and falls, the step interval, the
// tracking beeps and the jump and fall steps. Called by the frame and, as
// their per-frame callback, by every menu open during a match; calls may
// nest (a menu opened by the network poll runs it again). Nothing here
// sleeps; failures pass to the caller.
void mainloop();
