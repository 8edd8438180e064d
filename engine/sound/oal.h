#pragma once

// OpenAL and EFX entry points, fetched with alGetProcAddress the first time
// one is called, and the listener object of the sound layer.
//
// Nothing here touches OpenAL before it is needed: OpenAL Soft reads its
// configuration once, when the library first opens a device, so start-up
// can name its configuration file (set_openal_config in audio.h) before any
// sound is made.
//
// Usage mirrors the C API: al.alSourcei(src, AL_BUFFER, 0),
// efx.alGenAuxiliaryEffectSlots(1, &slot).

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#define KALVORA_AL_ENTRIES(X)                                                                   \
  X(LPALENABLE, alEnable) X(LPALDISABLE, alDisable) X(LPALISENABLED, alIsEnabled)              \
  X(LPALGETSTRING, alGetString) X(LPALGETINTEGER, alGetInteger) X(LPALGETFLOAT, alGetFloat)    \
  X(LPALGETERROR, alGetError) X(LPALISEXTENSIONPRESENT, alIsExtensionPresent)                  \
  X(LPALGETENUMVALUE, alGetEnumValue) X(LPALDISTANCEMODEL, alDistanceModel)                    \
  X(LPALDOPPLERFACTOR, alDopplerFactor) X(LPALSPEEDOFSOUND, alSpeedOfSound)                    \
  X(LPALLISTENERF, alListenerf) X(LPALLISTENER3F, alListener3f) X(LPALLISTENERFV, alListenerfv) \
  X(LPALLISTENERI, alListeneri) X(LPALGETLISTENERF, alGetListenerf)                             \
  X(LPALGETLISTENER3F, alGetListener3f) X(LPALGETLISTENERFV, alGetListenerfv)                   \
  X(LPALGENSOURCES, alGenSources) X(LPALDELETESOURCES, alDeleteSources)                         \
  X(LPALISSOURCE, alIsSource) X(LPALSOURCEF, alSourcef) X(LPALSOURCE3F, alSource3f)             \
  X(LPALSOURCEFV, alSourcefv) X(LPALSOURCEI, alSourcei) X(LPALSOURCE3I, alSource3i)             \
  X(LPALSOURCEIV, alSourceiv) X(LPALGETSOURCEF, alGetSourcef)                                   \
  X(LPALGETSOURCE3F, alGetSource3f) X(LPALGETSOURCEFV, alGetSourcefv)                           \
  X(LPALGETSOURCEI, alGetSourcei) X(LPALGETSOURCEIV, alGetSourceiv)                             \
  X(LPALSOURCEPLAY, alSourcePlay) X(LPALSOURCESTOP, alSourceStop)                               \
  X(LPALSOURCEREWIND, alSourceRewind) X(LPALSOURCEPAUSE, alSourcePause)                         \
  X(LPALSOURCEPLAYV, alSourcePlayv) X(LPALSOURCESTOPV, alSourceStopv)                           \
  X(LPALSOURCEPAUSEV, alSourcePausev)                                                           \
  X(LPALSOURCEQUEUEBUFFERS, alSourceQueueBuffers)                                               \
  X(LPALSOURCEUNQUEUEBUFFERS, alSourceUnqueueBuffers)                                           \
  X(LPALGENBUFFERS, alGenBuffers) X(LPALDELETEBUFFERS, alDeleteBuffers)                         \
  X(LPALISBUFFER, alIsBuffer) X(LPALBUFFERDATA, alBufferData)                                   \
  X(LPALGETBUFFERI, alGetBufferi)                                                               \
  X(LPALDEFERUPDATESSOFT, alDeferUpdatesSOFT) X(LPALPROCESSUPDATESSOFT, alProcessUpdatesSOFT)

#define KALVORA_EFX_ENTRIES(X)                                                                  \
  X(LPALGENEFFECTS, alGenEffects) X(LPALDELETEEFFECTS, alDeleteEffects)                         \
  X(LPALISEFFECT, alIsEffect) X(LPALEFFECTI, alEffecti) X(LPALEFFECTIV, alEffectiv)             \
  X(LPALEFFECTF, alEffectf) X(LPALEFFECTFV, alEffectfv) X(LPALGETEFFECTI, alGetEffecti)         \
  X(LPALGETEFFECTIV, alGetEffectiv) X(LPALGETEFFECTF, alGetEffectf)                             \
  X(LPALGETEFFECTFV, alGetEffectfv)                                                             \
  X(LPALGENFILTERS, alGenFilters) X(LPALDELETEFILTERS, alDeleteFilters)                         \
  X(LPALISFILTER, alIsFilter) X(LPALFILTERI, alFilteri) X(LPALFILTERF, alFilterf)               \
  X(LPALGETFILTERI, alGetFilteri) X(LPALGETFILTERF, alGetFilterf)                               \
  X(LPALGENAUXILIARYEFFECTSLOTS, alGenAuxiliaryEffectSlots)                                     \
  X(LPALDELETEAUXILIARYEFFECTSLOTS, alDeleteAuxiliaryEffectSlots)                               \
  X(LPALISAUXILIARYEFFECTSLOT, alIsAuxiliaryEffectSlot)                                         \
  X(LPALAUXILIARYEFFECTSLOTI, alAuxiliaryEffectSloti)                                           \
  X(LPALAUXILIARYEFFECTSLOTF, alAuxiliaryEffectSlotf)                                           \
  X(LPALGETAUXILIARYEFFECTSLOTI, alGetAuxiliaryEffectSloti)                                     \
  X(LPALGETAUXILIARYEFFECTSLOTF, alGetAuxiliaryEffectSlotf)

// Opens the audio device (once) and fetches every entry point. Throws
// std::runtime_error naming the entry point when OpenAL lacks `name`.
void oal_require(const char* name);

struct al_functions;
struct efx_functions;
extern al_functions al;
extern efx_functions efx;

// Each member starts as a stub that loads the real entry point on first
// call and then forwards to it; later calls go straight to OpenAL.
#define KALVORA_OAL_MEMBER(api, type, name) \
  type name = [](auto... a) { oal_require(#name); return api.name(a...); };
#define KALVORA_AL_MEMBER(type, name) KALVORA_OAL_MEMBER(al, type, name)
#define KALVORA_EFX_MEMBER(type, name) KALVORA_OAL_MEMBER(efx, type, name)

struct al_functions {
  KALVORA_AL_ENTRIES(KALVORA_AL_MEMBER)
};

struct efx_functions {
  KALVORA_EFX_ENTRIES(KALVORA_EFX_MEMBER)
};

#undef KALVORA_AL_MEMBER
#undef KALVORA_EFX_MEMBER
#undef KALVORA_OAL_MEMBER

// The OpenAL listener's process-wide settings: master gain and HRTF.
// Making a Listener touches no device; a new one starts at gain 1 and
// leaves HRTF as the device has it until `hrtf` is set.
class Listener {
 public:
  Listener();

  // Linear master gain (1 unchanged, 0 silence). A negative or non-finite
  // gain is refused (one line on stderr) and the gain stays.
  void _set_gain(float gain);
  // The gain OpenAL reports for the listener.
  float _get_gain();

  // HRTF mode: 0 off, 1 on, 2 left to OpenAL Soft (on for headphones).
  // Setting it resets the device with the new choice; another value is
  // refused with one line on stderr.
  class hrtf_property {
   public:
    hrtf_property& operator=(int mode);
    operator int() const { return mode_; }

   private:
    friend class Listener;
    int mode_ = 2;
  } hrtf;
};
