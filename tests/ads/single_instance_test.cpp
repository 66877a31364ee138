// The three ad components each keep one live instance for the whole run: the
// first survives scene changes, and the copy that every later scene brings
// destroys its own object before it does anything.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ads/ads_fixture.h"

namespace ads {
namespace {

using engine::GameObject;
using engine::Ref;

int Count(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

class AdScenes : public testing::AdsWorld {
protected:
    AdScenes() {
        // Every scene carries the ads object of the snippet and an object of its own.
        eng().SetSceneFactory([](const std::string& name, std::vector<std::string>&) {
            auto scene = std::make_unique<engine::Scene>(name, 0);
            auto ads = std::make_shared<GameObject>("AdsManager");
            ads->AddComponent<HomeScreen>();
            ads->AddComponent<HomeScreen1>();
            ads->AddComponent<DirectAdsManager>();
            scene->AddRoot(ads);
            scene->AddRoot(std::make_shared<GameObject>("Own" + name));
            return scene;
        });
    }
};

TEST_F(AdScenes, TheFirstSurvivesAndEachLaterCopyDestroysItsOwnObject) {
    ASSERT_TRUE(eng().LoadSceneNow("Start"));
    const Ref<HomeScreen> home = HomeScreen::instance;
    const Ref<HomeScreen1> menu = HomeScreen1::instance;
    const Ref<DirectAdsManager> direct = DirectAdsManager::instance;
    ASSERT_TRUE(home);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(direct);
    EXPECT_EQ(&home->gameObject(), &direct->gameObject());
    EXPECT_EQ(home->gameObject().scene(), &eng().persistentScene());
    Step(1);

    for (const char* next : {"MainMenu", "GamePlay", "MainMenu"}) {
        SCOPED_TRACE(next);
        eng().LoadScene(next);
        Step(1);  // the next scene comes in at the end of this frame; its copies awake
        ASSERT_EQ(eng().activeScene()->name(), next);
        const Ref<GameObject> copy(eng().activeScene()->Find("AdsManager"));
        ASSERT_TRUE(copy);
        Step(1);  // the copy's object goes at the end of the next frame
        EXPECT_FALSE(copy);
        EXPECT_EQ(eng().activeScene()->Find("AdsManager"), nullptr);
        EXPECT_NE(eng().activeScene()->Find(std::string("Own") + next), nullptr);

        EXPECT_TRUE(home);
        EXPECT_EQ(HomeScreen::instance.Get(), home.Get());
        EXPECT_EQ(HomeScreen1::instance.Get(), menu.Get());
        EXPECT_EQ(DirectAdsManager::instance.Get(), direct.Get());
        EXPECT_EQ(eng().persistentScene().roots().size(), 1u);
    }
}

TEST_F(AdScenes, ACopyRunsNoStartUpOfItsOwn) {
    ASSERT_TRUE(eng().LoadSceneNow("Start"));
    Step(1);  // the instance's start-up requests its slots
    const auto first = NewLog();
    EXPECT_EQ(Count(first, "Request Reward"), 3);
    EXPECT_EQ(Count(first, "Loading the rewarded ad."), 1);

    eng().LoadScene("MainMenu");
    Step(3);  // the copy lives through one frame in which components start
    const auto later = NewLog();
    EXPECT_EQ(Count(later, "Request Reward"), 0);
    EXPECT_EQ(Count(later, "Loading the rewarded ad."), 0);
    EXPECT_EQ(DirectAdsManager::intersNo, 2);
}

TEST_F(AdScenes, ASecondObjectInTheSameSceneDestroysItself) {
    ASSERT_TRUE(eng().LoadSceneNow("Start"));
    const Ref<GameObject> second = MakeAdsManager();
    EXPECT_NE(HomeScreen::instance.Get(), second->GetComponent<HomeScreen>());
    EXPECT_NE(HomeScreen1::instance.Get(), second->GetComponent<HomeScreen1>());
    EXPECT_NE(DirectAdsManager::instance.Get(), second->GetComponent<DirectAdsManager>());
    Step(1);
    EXPECT_FALSE(second);
    EXPECT_TRUE(HomeScreen::instance);
    EXPECT_TRUE(HomeScreen1::instance);
    EXPECT_TRUE(DirectAdsManager::instance);
}

TEST_F(AdScenes, AGoneInstanceIsReplacedByTheNextOne) {
    ASSERT_TRUE(eng().LoadSceneNow("Start"));
    const Ref<HomeScreen> first = HomeScreen::instance;
    engine::Destroy(&first->gameObject());
    Step(1);
    ASSERT_FALSE(first);
    EXPECT_FALSE(HomeScreen::instance);

    eng().LoadScene("MainMenu");
    Step(2);
    ASSERT_TRUE(HomeScreen::instance);
    EXPECT_NE(HomeScreen::instance.Get(), first.Get());
    EXPECT_EQ(HomeScreen::instance->gameObject().scene(), &eng().persistentScene());
}

}  // namespace
}  // namespace ads
