#pragma once

#include "game/controls/kalvoraloop.h"

// The media player of the video search. F9 searches, lists the results and
// plays the chosen video's audio; while a player exists F6 pauses or
// resumes, F7 and F8 seek ten seconds back or forward, Shift+F7 and
// Shift+F8 play the previous or next result, Shift+End and Shift+Home
// lower or raise its volume. None ends the frame. An entry's stream is
// found on a worker (the tool may take seconds) while the frames go on; the
// entry plays in the first frame after, and a newer choice made meanwhile
// (Shift+F7, Shift+F8, F9) replaces it.
frame_step media_player_keys(const std::shared_ptr<frame_closure>& closure);
frame_step video_search_key(const std::shared_ptr<frame_closure>& closure);

// Whether an entry's stream is still being found.
bool media_entry_resolving();
// Gives up the entry being found, if any (the match is reset): it never
// plays.
void drop_resolving_entry();
