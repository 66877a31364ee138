/*
 * Keeps clip lengths in one process-wide map that SetLength fills and Length reads, with the
 * default standing in for names not recorded.
 */
#include "engine/ui/audio_clips.h"

#include <cmath>
#include <map>

#include "engine/platform/log.h"

namespace engine {

namespace {
// Built on first use, so it is ready even for calls made during static initialisation. The
// std::less<> comparator lets find() take a string_view without building a string.
std::map<std::string, float, std::less<>>& Lengths() {
    static std::map<std::string, float, std::less<>> lengths;
    return lengths;
}
}  // namespace

bool AudioClips::SetLength(const std::string& clip, float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        LogWarning("Sound clip \"" + clip + "\": length " + std::to_string(seconds) + " is not a number of seconds; ignored");
        return false;
    }
    Lengths()[clip] = seconds;
    return true;
}

float AudioClips::Length(std::string_view clip) {
    const auto& all = Lengths();
    auto it = all.find(clip);
    return it == all.end() ? kDefaultLength : it->second;
}

bool AudioClips::Known(std::string_view clip) { return Lengths().find(clip) != Lengths().end(); }

void AudioClips::Clear() { Lengths().clear(); }

}  // namespace engine
