#pragma once

struct netmessage;

// "buildsrc": a sound source; its ambience sound is picked by ear and sent
// ("<name>.ogg") with the volume the builder left the preview at.
void buildsrc(const netmessage& msg);
// "buildsrc2": an area in which ambience is not heard.
void buildsrc2(const netmessage& msg);
// "buildelectric": an electric pole.
void buildelectric(const netmessage& msg);
// "buildamb": an ambience area, picked and sent like a source.
void buildamb(const netmessage& msg);
