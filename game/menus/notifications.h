#pragma once

// The per-frame callback of the server's notification settings menu
// ("notifys"). Runs the world update; Enter (main keyboard only) on an
// entry sends "<menu id> <entry name>" and flips the entry's text between
// its "disable ..." and "enable ..." forms at once, without waiting for the
// server, then takes the key press so the menu stays open on the entry.
// A request that cannot be sent leaves the text as it was.
void notifycb();
