/*
 * Supplies the preset list and keeps the chosen index inside it.
 */
#include "engine/ui/quality_settings.h"

#include <algorithm>

namespace engine {

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> list{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return list;
}

void QualitySettings::SetQualityLevel(int level) {
    // With six names the top index is 5, so 9 becomes 5 and -1 becomes 0; levelName() relies on
    // this range.
    level_ = std::clamp(level, 0, static_cast<int>(names().size()) - 1);
}

}  // namespace engine
