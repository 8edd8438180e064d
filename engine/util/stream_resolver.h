#pragma once

#include <atomic>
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

// It may take seconds: a caller with a frame to run calls it on a worker.
// Once `cancel` (when given) reads true, the tool is killed with everything
// it started and the call returns within a few hundred milliseconds, with an error.
stream_answer resolve_audio_stream(const std::string& page_url, int timeout_ms = 30000,
                                   const std::atomic<bool>* cancel = nullptr);
