/*
 * Lists the app-wide sound settings for reflection and passes each new master volume on to the
 * backend installed at that moment.
 */
#include "engine/ui/audio_listener.h"

#include "engine/ui/audio_backend.h"

namespace engine {

CRADLE_REGISTER(AudioListener)

void AudioListener::reflect(Reflection<AudioListener>& r) {
    r.staticField("volume", &AudioListener::volume_)
        .staticField("soundOn", &AudioListener::soundOn_)
        .staticField("musicOn", &AudioListener::musicOn_)
        .staticOp("SetVolume", &AudioListener::SetVolume)
        .staticOp("SetSoundOn", &AudioListener::SetSoundOn)
        .staticOp("SetMusicOn", &AudioListener::SetMusicOn);
}

void AudioListener::SetVolume(float v) {
    // NaN fails `v > 0` and so becomes 0; 1.7 becomes 1.
    volume_ = v > 0 ? (v < 1 ? v : 1) : 0;
    AudioBackend::Current().SetMasterVolume(volume_);
}

}  // namespace engine
