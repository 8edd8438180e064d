#pragma once

struct netmessage;

// "builddoor": a door, its box, destination and speed, then its open and
// close sounds picked by ear ("<name>.ogg" in the request).
void builddoor(const netmessage& msg);
// "buildreverb": a reverb area, its box and the reverb effect's values.
void buildreverb(const netmessage& msg);
// "buildeaxreverb": an EAX reverb area, its box and the effect's values.
void buildeaxreverb(const netmessage& msg);
