#pragma once

// The OpenAL objects of one of another player's voice streams, and their end.

#include <optional>
#include <string_view>

// Ends the voice of one of `name`'s streams: stops its source, takes the
// buffer off it (bound, as playback does, or queued), deletes the source,
// then the buffer, and empties both fields, so that nothing deletes them
// again (OpenAL hands a deleted name out anew at once). When a source went,
// "stop voice NAME" goes to the sound log, however the voice ends (played
// out, its player gone, the match reset), so every "play voice" has its
// "stop voice". Empty fields are skipped. Whoever else may touch the
// stream's fields holds its lock around the call.
void stop_voice_stream(std::string_view name, std::optional<unsigned>& src, std::optional<unsigned>& buf);
