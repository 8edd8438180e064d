#pragma once

struct netmessage;

// Another player's movement, heard where it happened:
// "<keyword> name x y z map". "hardland" is heard for the player's own
// name too; the others only for someone else.
void jump_heard(const netmessage& msg);
void hardland_heard(const netmessage& msg);
void land_heard(const netmessage& msg);
void fall_heard(const netmessage& msg);

// "die": the player's own death.
void die_message(const netmessage& msg);
