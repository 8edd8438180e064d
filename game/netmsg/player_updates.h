#pragma once

struct netmessage;

// Channel 20: "update_player x y z name map facing" and "update_player2"
// with the same fields move another player; other keywords change nothing.
void player_update(const netmessage& msg);
