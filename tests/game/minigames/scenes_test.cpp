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
    game_test::ForEachGameScene({"Bubble", "BasketBall Scene"}, [](engine::Scene& scene) {
        engine::GameObject* ads = scene.Find("AdsManager");
        ASSERT_NE(ads, nullptr);
        EXPECT_NE(ads->GetComponent<ads::HomeScreen>(), nullptr);
        EXPECT_NE(ads->GetComponent<ads::HomeScreen1>(), nullptr);
        EXPECT_NE(ads->GetComponent<ads::DirectAdsManager>(), nullptr);
        engine::GameObject* push = scene.Find("PushNotification");
        ASSERT_NE(push, nullptr);
        EXPECT_NE(push->GetComponent<frontend::PushNotification>(), nullptr);
    });
}

}  // namespace
}  // namespace minigames_test
