// QualitySettings: the app's graphics presets, by index into a fixed list of
// six, from "Very Low" (0) to "Ultra" (5). The game stores a preset name of its
// own and maps it to an index ("Low" 1, "Medium" 3, "High" 5). The choice
// belongs to the app and holds across scenes; the driver's `quality` reads it.
#pragma once

#include <string>
#include <vector>

namespace engine {

class QualitySettings {
public:
    static constexpr int kDefaultLevel = 3;  // "High"

    static const std::vector<std::string>& names();
    static int GetQualityLevel() { return level_; }
    // Sets the preset, kept within the list's range.
    static void SetQualityLevel(int level);
    static const std::string& levelName() { return names()[static_cast<size_t>(level_)]; }

private:
    static inline int level_ = kDefaultLevel;
};

}  // namespace engine
