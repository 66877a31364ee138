// AudioClips: the length of each sound clip, by asset name, so that a sound
// source knows when a clip that does not loop has finished. The asset loader or
// the audio backend fills it; a clip it does not know lasts one second.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class AudioClips {
public:
    static constexpr float kDefaultLength = 1.0f;

    // Records a clip's length in seconds; a negative or non-finite length is refused.
    static bool SetLength(const std::string& clip, float seconds);
    static float Length(std::string_view clip);
    static bool Known(std::string_view clip);
    static void Clear();
};

}  // namespace engine
