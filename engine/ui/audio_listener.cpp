/*
 * Clamps the master volume, keeps it for readers and passes it straight on to the current backend.
 */
#include "engine/ui/audio_listener.h"

#include "engine/ui/audio_backend.h"

namespace engine {

CRADLE_REGISTER(AudioListener)

void AudioListener::reflect(Reflection<AudioListener>& r) {
    r.staticField("volume", &AudioListener::volume_).staticOp("SetVolume", &AudioListener::SetVolume);
}

void AudioListener::SetVolume(float v) {
    // NaN fails the first test and becomes 0; 1.5 becomes 1.
    volume_ = v > 0 ? (v < 1 ? v : 1) : 0;
    AudioBackend::Current().SetMasterVolume(volume_);
}

}  // namespace engine
