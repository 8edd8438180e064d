#pragma once

// One pass of the world's housekeeping, in a fixed order: end of a weapon
// draw, mouse state, the once-a-second clean-up, one network poll
// (g.netloop), muting while the window has no focus, the map's ambience
// sources, the position vector used by jumps and falls and the step
// interval. Called by the frame and, as their per-frame callback, by every
// menu open during a match; calls may nest (a menu opened by the network
// poll runs it again). Nothing here sleeps; failures pass to the caller.
void mainloop();
