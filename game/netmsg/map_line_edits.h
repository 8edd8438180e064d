#pragma once

struct netmessage;

// Editing a map's lines with the server. "menueditline <lines>": the
// builder picks a line (lines holding "owner:" are not offered) and the
// client names it back ("editlinemenu <line>"). "editline <description>":
// the builder types the line's new value, sent back joined to the
// description. "menudeleteline <lines>": the builder picks any line to
// delete ("deleteline <line>").
void menueditline(const netmessage& msg);
void editline(const netmessage& msg);
void menudeleteline(const netmessage& msg);

// "yesno <question>": the player answers yes or no ("yesno yes", "yesno
// no"; backing out is a no). After a no the server menu the question came
// from is shown again.
void yesno_question(const netmessage& msg);
