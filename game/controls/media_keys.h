#pragma once

#include "game/controls/kalvoraloop.h"

// The media player of the video search. F9 searches, lists the results and
// plays the chosen video's audio; while a player exists F6 pauses or
// resumes, F7 and F8 seek ten seconds back or forward, Shift+F7 and
// Shift+F8 play the previous or next result, Shift+End and Shift+Home
// lower or raise its volume. None ends the frame. The search, and each
// entry's stream and player, are made on workers (the web and the tool may
// take seconds) while the frames go on: the results menu opens, and the
// entry plays, in the first frame after; a newer search or choice made
// meanwhile (Shift+F7, Shift+F8, F9) replaces the one under way.
frame_step media_player_keys(const std::shared_ptr<frame_closure>& closure);
frame_step video_search_key(const std::shared_ptr<frame_closure>& closure);

// Whether an entry is still being opened.
bool media_entry_resolving();
// Whether a search is still waiting for its answer.
bool video_search_running();
// Gives up the entry being opened and the search under way, if any (the
// match is reset): neither is heard of again.
void drop_media_calls();
