#pragma once

// The zone tracking menu (Shift+M in a match). Offers the current map's
// trackable zones (g.mapzones entries holding "trackable"), nearest corner
// first, and "stop tracking" while a point is tracked. Choosing a zone says
// "Tracking <name>" and makes its corner (minx, miny, minz) the tracked
// point; "stop tracking" says "Stopped tracking" and clears it. The chosen
// entry is told apart by its place in the menu, so a zone named "stop" or
// two zones of one name are tracked as chosen. Without a trackable zone no
// menu opens. A trackable entry whose coordinates are not whole numbers
// (or that has no name part) opens nothing, with one line on stderr.
void zonemenu();
