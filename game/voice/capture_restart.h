#pragma once

// Sets the microphone capture up again from the current settings
// (g.inputdevice, g.bitrate; the sample rate stays the one the run started
// with, voice.samplerate): stops whichever stream is captured (telling the
// server "voiceoff" / "voiceoff2"), waits for the capture thread to end,
// closes the microphone stream, restarts the capture library, makes a new
// encoder, opens the stream again and, when voice chat was on, switches it
// on again ("voiceon" and a new capture thread). Community voice stays off.
// A device that cannot be opened leaves no stream (voice keys then speak
// their refusal); a failure to restart the library or to set the encoder
// up goes to the caller.
void reinit_voicechat();
