/*
 * Queues request text on g.n's reliable sending and returns its verdict.
 */
#include "game/request_text.h"
#include "globals/globals.h"

bool send_request(const std::string& text) { return g.n.send_reliable(0, text, 0); }
