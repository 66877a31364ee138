// The ads object that every scene file carries (ads/README.md): it loads without
// faults, with or without its panels, and its first copy stays for the whole run
// with its panel while every later scene's copy goes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/data/scene_loader.h"
#include "tests/ads/ads_fixture.h"

namespace ads {
namespace {

using engine::GameObject;
using engine::Ref;

// The three panel fields name the same child by its full path, so after loading they must resolve
// to one object, which TheFirstCopyKeepsItsPanelAcrossScenes checks by pointer. The child starts
// inactive, so the lookup has to find inactive objects too.
const char* kWithPanel = R"({
  "name": "AdsManager",
  "components": [
    {"type": "HomeScreen", "watchAdPanel": "AdsManager/WatchAdPanel"},
    {"type": "HomeScreen1", "watchAdPanel": "AdsManager/WatchAdPanel"},
    {"type": "DirectAdsManager", "loadingAdvertPanel": "AdsManager/WatchAdPanel"}
  ],
  "children": [
    {"name": "WatchAdPanel", "active": false,
     "rect": {"size": [1280, 720]},
     "components": [{"type": "Image", "color": [0, 0, 0, 0.6]}]}
  ]
})";

// With neither panel fields nor a child, the loader must accept the omission and the ad calls must
// cope with unset panel references.
const char* kBare = R"({
  "name": "AdsManager",
  "components": [{"type": "HomeScreen"}, {"type": "HomeScreen1"}, {"type": "DirectAdsManager"}]
})";

class Snippet : public testing::AdsWorld {
protected:
    // Replaces the scene factory, so any scene name loads. The lambda copies just the pointer,
    // which stays valid because both snippets are string literals.
    void UseSnippet(const char* object) {
        eng().SetSceneFactory([object](const std::string& name, std::vector<std::string>& faults) {
            // For "Start" this makes two roots, AdsManager and OwnStart.
            nlohmann::json doc = {{"name", name}, {"objects", {nlohmann::json::parse(object), {{"name", "Own" + name}}}}};
            return engine::SceneLoader::Build(doc, name + ".json", faults);
        });
    }
};

TEST_F(Snippet, BuildsWithoutFaultsWithOrWithoutPanels) {
    for (const char* object : {kWithPanel, kBare}) {
        std::vector<std::string> faults;
        nlohmann::json doc = {{"name", "S"}, {"objects", {nlohmann::json::parse(object)}}};
        EXPECT_NE(engine::SceneLoader::Build(doc, "S.json", faults), nullptr);
        // The message is evaluated only when the check fails, and then the list has an entry for
        // front() to return.
        EXPECT_TRUE(faults.empty()) << faults.front();
    }
}

TEST_F(Snippet, TheFirstCopyKeepsItsPanelAcrossScenes) {
    UseSnippet(kWithPanel);
    ASSERT_TRUE(eng().LoadSceneNow("Start"));
    const Ref<HomeScreen> home = HomeScreen::instance;
    ASSERT_TRUE(home);
    const Ref<GameObject> panel = home->watchAdPanel;
    ASSERT_TRUE(panel);
    EXPECT_EQ(HomeScreen1::instance->watchAdPanel.Get(), panel.Get());
    EXPECT_EQ(DirectAdsManager::instance->loadingAdvertPanel.Get(), panel.Get());

    eng().LoadScene("MainMenu");
    // The new scene comes in at the end of the first frame and its copy goes at the end of the
    // second; the third is slack.
    Step(3);
    EXPECT_EQ(HomeScreen::instance.Get(), home.Get());
    EXPECT_TRUE(panel) << "the panel moved with its ads object";
    EXPECT_EQ(eng().activeScene()->Find("AdsManager"), nullptr);
    // One root is the whole AdsManager tree: the panel is its child and adds none.
    EXPECT_EQ(eng().persistentScene().roots().size(), 1u);
}

TEST_F(Snippet, WithoutPanelsThePlacementsRunAsWell) {
    UseSnippet(kBare);
    ASSERT_TRUE(eng().LoadSceneNow("Start"));
    Step(1);
    HomeScreen::rewardString = "SkipLevel";
    HomeScreen::instance->ShowRewardedAd();
    HomeScreen::instance->ShowInterstitial();
    HomeScreen1::instance->ShowInterstitial();
    HomeScreen1::instance->ToggleMRecVisibility();
    Step(700);
    EXPECT_EQ(HomeScreen::rewardString, "SkipLevel");
}

}  // namespace
}  // namespace ads
