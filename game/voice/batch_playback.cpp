#include "game/voice/batch_playback.h"

#include <opus/opus.h>

#include <iostream>
#include <optional>

#include "engine/sound/oal.h"
#include "engine/sound/sound_log.h"
#include "engine/sound/source_start.h"
#include "engine/world/player.h"
#include "game/startup/voice_setup.h"
#include "game/voice/gain.h"
#include "globals/globals.h"

namespace {

// Appends the decoding of each packet to `block`; returns the rate the
// samples are at. Packets that do not decode are left out.
int decode_into(std::string& block, const std::vector<std::string>& batch, OpusDecoder* decoder) {
  opus_int32 rate = 48000;
  if (!decoder) return rate;
  opus_decoder_ctl(decoder, OPUS_GET_SAMPLE_RATE(&rate));
  block.reserve(batch.size() * CHUNK_SIZE * 2);
  std::string piece(static_cast<std::size_t>(CHUNK_SIZE) * 2, '\0');
  for (const std::string& packet : batch) {
    const int samples = opus_decode(decoder, reinterpret_cast<const unsigned char*>(packet.data()),
                                    static_cast<opus_int32>(packet.size()),
                                    reinterpret_cast<opus_int16*>(piece.data()), CHUNK_SIZE, 0);
    if (samples < 0) continue;
    block.append(piece.data(), static_cast<std::size_t>(samples) * 2);
  }
  return rate;
}

std::optional<int> volume_of(const std::string& name) {
  return g.playervolumes.read([&](const auto& volumes) -> std::optional<int> {
    const auto it = volumes.find(name);
    if (it == volumes.end()) return std::nullopt;
    return it->second;
  });
}

}  // namespace

void play_batch(player& p, const voice_stream& s, std::vector<std::string> batch, bool decode) {
  std::shared_ptr<OpusDecoder> decoder;
  {
    std::lock_guard lock(s.lock);
    s.clear_timer.restart();
    decoder = s.decoder;
  }
  // A stream's decoder is made when its voice arrives and given back once
  // it has played out; a batch keeps the one it started with.
  if (decode && !decoder) {
    decoder = make_voice_decoder(p.samplerate);
    std::lock_guard lock(s.lock);
    s.decoder = decoder;
  }
  std::string block;
  int rate = p.samplerate;
  if (decode) {
    rate = decode_into(block, batch, decoder.get());
  } else {
    for (const std::string& piece : batch) block += piece;
  }
  // A player without an entry is played as received: no gain step at all,
  // which differs from an entry of 50 (that scales by 1.5).
  if (const auto volume = volume_of(p.name)) block = amplify_audio_data(block, *volume / 100.0);

  std::lock_guard lock(s.lock);
  if (!s.src || !s.buf) return;  // made again by the housekeeping within a second
  const ALuint src = *s.src;
  const ALuint buf = *s.buf;
  // A buffer still attached to a playing source cannot be refilled.
  al.alSourceStop(src);
  al.alSourcei(src, AL_BUFFER, 0);
  al.alBufferData(buf, AL_FORMAT_MONO16, block.data(), static_cast<ALsizei>(block.size()), rate);
  al.alSourcei(src, AL_BUFFER, static_cast<ALint>(buf));
  play_source(src);
  log_sound("play voice", p.name);
}

void play_audio(player& p, std::vector<std::string> batch, bool decode) {
  play_batch(p, chat_stream(p), std::move(batch), decode);
}

void play_audio2(player& p, std::vector<std::string> batch, bool decode) {
  play_batch(p, community_stream(p), std::move(batch), decode);
}

std::shared_ptr<OpusDecoder> make_voice_decoder(int samplerate) {
  int err = OPUS_OK;
  OpusDecoder* decoder = opus_decoder_create(samplerate, CHANNELS, &err);
  if (!decoder || err != OPUS_OK) {
    std::cerr << "voice: decoder rate " << samplerate << " refused (" << opus_strerror(err)
              << "), using 48000\n";
    decoder = opus_decoder_create(48000, CHANNELS, &err);
    if (!decoder || err != OPUS_OK) return nullptr;
  }
  return std::shared_ptr<OpusDecoder>(decoder, opus_decoder_destroy);
}
