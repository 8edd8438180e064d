#pragma once

// Reception of the voice frames the server relays: each frame is the
// speaker's name, one blank and one Opus packet. The frame waiting in
// g.vcdata (channel 5) or g.vcdata2 (channel 6) goes to the end of the
// speaker's queue of that stream, or is dropped when reception of the
// stream is off or no player present has that name. Either way the slot
// ends empty. Frame thread only.

void play_for_voicechat();
void play_for_voicechat2();
