#pragma once

#include <string>

// The address of the best audio stream behind a video's watch page, as the
// outside tool yt-dlp finds it. The tool is started with an argument vector
// (no shell): yt-dlp -g -f bestaudio <page>. Its output is bounded, and a
// tool that has not answered within `timeout_ms` is killed with everything
// it started.
struct stream_answer {
  std::string url;    // the first line the tool printed
  std::string error;  // why there is no address, in words for the player
  bool ok() const { return error.empty(); }
};

stream_answer resolve_audio_stream(const std::string& page_url, int timeout_ms = 30000);
