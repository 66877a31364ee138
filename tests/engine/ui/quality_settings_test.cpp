// Quality presets: six of them, the index always kept within the list.
#include "engine/ui/quality_settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using engine::QualitySettings;

TEST(QualitySettings, TheGamesPresetsExist) {
    // The game applies presets 1, 3 and 5 for its "Low", "Medium" and "High".
    ASSERT_EQ(QualitySettings::names().size(), 6u);
    for (int level : {1, 3, 5}) {
        QualitySettings::SetQualityLevel(level);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), level);
    }
    QualitySettings::SetQualityLevel(QualitySettings::kDefaultLevel);
}

TEST(QualitySettings, LevelIsClampedToTheList) {
    const std::vector<std::pair<int, int>> cases = {{-1, 0}, {INT_MIN, 0}, {0, 0}, {2, 2}, {5, 5}, {6, 5}, {INT_MAX, 5}};
    for (const auto& [in, out] : cases) {
        QualitySettings::SetQualityLevel(3);
        QualitySettings::SetQualityLevel(in);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), out) << in;
        EXPECT_EQ(QualitySettings::levelName(), QualitySettings::names()[static_cast<size_t>(out)]);
    }
    QualitySettings::SetQualityLevel(QualitySettings::kDefaultLevel);
}

}  // namespace
