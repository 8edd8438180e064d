#pragma once

// The translation language choosers (L with Alt, L with Shift in a match).
// Each shows two menus of the languages the translation service offers:
// first the source language, then the target language, each spoken by its
// name and stored as its code (a name kept by an earlier version becomes
// its code as soon as a menu has the list). Each choice is stored at once
// and the settings are written after it; leaving a menu ends the chooser
// there. Before each menu the list is asked for on a worker thread while
// the match goes on: the player hears "Loading the translation languages."
// and may leave with Escape meanwhile. When the service cannot give its
// languages (KALVORA_TRANSLATE unreachable, too slow, a bad answer) the
// player hears "The translation languages could not be loaded. Please try
// again later." and nothing more changes.
//
// buffertransmenu: g.buffersourcelang and g.buffertargetlang (translating
// the messages of the message buffers).
void buffertransmenu();
// sendtransmenu: g.sendsourcelang and g.sendtargetlang (translating the
// chat messages the player sends).
void sendtransmenu();
