#pragma once

struct netmessage;

// "buildtile": a floor of a chosen floor type ("addinmap platform:").
void buildtile(const netmessage& msg);
// "buildhidden_area": a hidden area.
void buildhidden_area(const netmessage& msg);
// "buildstairs": a staircase of a chosen floor type, climbed along x or y,
// reverse or not.
void buildstairs(const netmessage& msg);
// "buildwall": a wall sent as a platform of a wall type.
void buildwall(const netmessage& msg);
// "buildwall2": the same wall sent with the kind "wall".
void buildwall2(const netmessage& msg);
