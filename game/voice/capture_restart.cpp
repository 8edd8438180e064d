#include "game/voice/capture_restart.h"

#include <portaudio.h>

#include "game/request_text.h"
#include "game/startup/voice_setup.h"
#include "game/voice/capture.h"
#include "globals/globals.h"

void reinit_voicechat() {
  bool restart_voice = false;
  if (g.recording) {
    g.recording = false;
    send_request("voiceoff");  // a lost connection changes nothing here
    restart_voice = true;
  }
  if (g.recording2) {
    g.recording2 = false;
    send_request("voiceoff2");
  }
  // No capture thread may be inside a read while the stream closes and
  // the library ends.
  end_capture();
  wait_for_capture_library();
  if (voice.pstream) Pa_CloseStream(voice.pstream);  // a failed close changes nothing
  voice.pstream = nullptr;
  // The library ends only once no one holds its instance.
  g.pa.reset();
  voice.pa.reset();
  voice.pa = start_capture_library();
  g.pa = voice.pa;
  make_voice_encoder();
  open_microphone();
  set_voice_encoder_rate();
  if (restart_voice) {
    g.recording = true;
    g.recording2 = false;
    send_request("voiceon");
    record_voice();
  }
}
