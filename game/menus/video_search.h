#pragma once

#include <atomic>
#include <string>

#include "globals/globals.h"

// Asks the video-search service (its base URL is the setting
// KALVORA_VIDEO_API) for videos matching `searchterm`, page by page until
// `maxresults` have been asked for or no further page is offered, and
// returns each result's title mapped to its watch-page address, in the
// order of the answers. A title that comes again keeps its first place and
// takes the later address.
//
// Every request is bounded in time and size. Any failure (no setting, no
// answer, an answer that is not the service's result list) throws
// std::runtime_error with a short reason for the player; the reason never
// holds the key or the request's address.
// `timeout_ms` bounds each request. Once `cancel` (when given) reads true,
// the request under way is given up within about a second and the search
// throws.
ordered_map<std::string, std::string> youtubesearch(const std::string& apikey, const std::string& searchterm,
                                                    int maxresults = 50, long timeout_ms = 8000,
                                                    const std::atomic<bool>* cancel = nullptr);

// Where a video's watch page is: the site's watch address followed by the
// id, encoded as a query value.
std::string watch_page_url(const std::string& video_id);
