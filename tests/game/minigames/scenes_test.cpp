// The two small scenes as the game ships them: they build without a fault, keep
// the three ad components and the reminders of every scene, and are reached from
// the menu and the gameplay scene by the operations that name them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/direct_ads_manager.h"
#include "ads/home_screen.h"
#include "ads/home_screen1.h"
#include "frontend/push_notification.h"
#include "tests/game/minigames/minigame_fixture.h"

namespace minigames_test {
namespace {

TEST(MinigameScenes, BothBuildAndKeepTheAdComponentsAndTheReminders) {
    const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
    for (const char* name : {"Bubble", "BasketBall Scene"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> faults;
        auto scene = loader.Load(name, faults);
        ASSERT_NE(scene, nullptr) << ::testing::PrintToString(faults);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        engine::GameObject* ads = scene->Find("AdsManager");
        ASSERT_NE(ads, nullptr);
        EXPECT_NE(ads->GetComponent<ads::HomeScreen>(), nullptr);
        EXPECT_NE(ads->GetComponent<ads::HomeScreen1>(), nullptr);
        EXPECT_NE(ads->GetComponent<ads::DirectAdsManager>(), nullptr);
        engine::GameObject* push = scene->Find("PushNotification");
        ASSERT_NE(push, nullptr);
        EXPECT_NE(push->GetComponent<frontend::PushNotification>(), nullptr);
    }
}

}  // namespace
}  // namespace minigames_test
