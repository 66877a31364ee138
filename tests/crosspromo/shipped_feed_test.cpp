// The sample feed as the game ships it: the scenes name it as
// "{assets}/crosspromo/feed.json", the token standing for the assets folder of
// this checkout; its versioned file images ("?1") load and are cached under
// their stamp; the menu shows the main set and both gameplay panels the
// backscreen set. A downloaded feed can never use the token to reach local files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crosspromo/feed_selection.h"
#include "engine/data/scene_loader.h"
#include "tests/crosspromo/crosspromo_fixture.h"

namespace crosspromo::testing {
namespace {

namespace fs = std::filesystem;

const std::string kAssets = std::string(CRADLE_SOURCE_DIR) + "/assets";
const engine::Color kShown{1, 1, 1, 1};

TEST(IasAssetsAddress, TheTokenStandsForTheAssetsFolderOnlyAtTheStart) {
    EXPECT_EQ(AssetsUrl(), "file://" + kAssets);
    const struct {
        std::string in, out;
    } cases[] = {
        {"{assets}/crosspromo/feed.json", "file://" + kAssets + "/crosspromo/feed.json"},
        {"{assets}/crosspromo/banners/a.png?1", "file://" + kAssets + "/crosspromo/banners/a.png?1"},
        {"http://host/{assets}/feed.json", "http://host/{assets}/feed.json"},
        {"x{assets}/feed.json", "x{assets}/feed.json"},
        {"{assets", "{assets"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandAssetsToken(c.in), c.out) << c.in;
}

std::vector<std::string> Opened() {
    std::vector<std::string> out;
    for (const auto& u : engine::app().openedUrls()) out.push_back(u.url);
    return out;
}

class ShippedFeed : public CrossPromoWorld {
protected:
    // Boots with the game's own scenes installed and enters `scene`.
    void Enter(const std::string& scene, std::vector<std::string> installed = {}) {
        Boot(std::move(installed));
        const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
        std::vector<std::string> faults;
        ASSERT_TRUE(loader.Install(*eng, faults)) << ::testing::PrintToString(faults);
        ASSERT_TRUE(eng->LoadSceneNow(scene));
        ASSERT_TRUE(IAS_Manager::Instance) << scene << " has no IAS_Manager";
    }
    engine::GameObject& Obj(const std::string& path) {
        engine::GameObject* go = eng->FindObject(path);
        EXPECT_NE(go, nullptr) << path;
        return *go;
    }
    engine::RawImage& Image(const std::string& path) { return *Obj(path).GetComponent<engine::RawImage>(); }
    static std::string Banner(const std::string& name) { return AssetsUrl() + "/crosspromo/banners/" + name + ".png?1"; }
};

TEST_F(ShippedFeed, TheMenuReadsItFromTheAssetsFolderAndShowsTheMainSet) {
    ASSERT_NO_FATAL_FAILURE(Enter("MainMenu", {"com.Kestrune.starblocks"}));
    auto& m = *IAS_Manager::Instance;
    EXPECT_EQ(m.IAS_AdURL, "{assets}/crosspromo/feed.json");
    EXPECT_EQ(m.IAS_AdURL_Backscreen, "{assets}/crosspromo/feed.json");
    ASSERT_TRUE(RunUntil([&] { return BothReady(m); }));
    // Screen 1 without the installed star_blocks is tiny_garden; screen 2 leaves this
    // game out and turns to its second game; screen 3 likewise.
    EXPECT_EQ(m.Main_BannerURLs,
              (std::vector<std::string>{StoreUrl("com.Marrowind.tinygarden"), "market://details?id=com.Kestrune.skykites",
                                        StoreUrl("com.Marrowind.puddlejump")}));
    EXPECT_EQ(m.Main_BannerImageURLs,
              (std::vector<std::string>{Banner("tiny_garden"), Banner("sky_kites"), Banner("puddle_jump")}));
    // The menu's main screen shows once the first start's daily reward is closed.
    if (auto* close = eng->FindObject("Canvas/DailyReward/CloseButton"); close && close->activeInHierarchy()) {
        ASSERT_TRUE(close->GetComponent<engine::Button>()->Press());
    }
    Obj("Canvas/ToonBabyMainMenu").SetActive(true);
    Frames(2);
    for (int i = 1; i <= 3; ++i) {
        const std::string path = "Canvas/ToonBabyMainMenu/CrossPromo/IASBanner" + std::to_string(i);
        SCOPED_TRACE(path);
        const auto& view = *Obj(path).GetComponent<IAS_Handler>();
        EXPECT_EQ(view.bannerID, i);
        EXPECT_FALSE(view.backscreen_ad);
        auto& image = Image(path);
        EXPECT_EQ(image.color, kShown);
        ASSERT_NE(image.texture, nullptr);
        EXPECT_EQ(image.texture, m.Main_BannerTextures[static_cast<size_t>(i - 1)]);
        // The stamped file address read the picture itself, not the 8 x 8 error texture.
        EXPECT_EQ(image.texture->source, m.Main_BannerImageURLs[static_cast<size_t>(i - 1)]);
        EXPECT_EQ(image.texture->width, 320);
        EXPECT_EQ(image.texture->height, 160);
    }
    // The cache keeps each picture under its stamp.
    for (const char* file : {"tiny_garden_1.png", "sky_kites_1.png", "puddle_jump_1.png"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::path(dir / "data") / "image-cache" / file)) << file;
    }
    ASSERT_TRUE(Obj("Canvas/ToonBabyMainMenu/CrossPromo/IASBanner1").GetComponent<engine::Button>()->Press());
    EXPECT_EQ(Opened(), std::vector<std::string>{StoreUrl("com.Marrowind.tinygarden")});
}

TEST_F(ShippedFeed, BothGameplayPanelsShowTheBackscreenSetAndOpenItsStorePages) {
    for (const char* panel : {"Canvas/LevelCompleted", "Canvas/LevelFailedPanel"}) {
        SCOPED_TRACE(panel);
        ASSERT_NO_FATAL_FAILURE(Enter("GamePlay"));
        auto& m = *IAS_Manager::Instance;
        ASSERT_TRUE(RunUntil([&] { return m.Backscreen_IASReady(); }));
        ASSERT_EQ(m.Backscreen_BannerTextures.size(), 3u);
        // No image while its panel is hidden: a view only takes up its image while active.
        EXPECT_EQ(Image(std::string(panel) + "/CrossPromo/IASBanner1").texture, nullptr);
        Obj(panel).SetActive(true);
        Frames(2);
        for (int i = 1; i <= 3; ++i) {
            const std::string path = std::string(panel) + "/CrossPromo/IASBanner" + std::to_string(i);
            SCOPED_TRACE(path);
            const auto& view = *Obj(path).GetComponent<IAS_Handler>();
            EXPECT_EQ(view.bannerID, i);
            EXPECT_TRUE(view.backscreen_ad);
            auto& image = Image(path);
            EXPECT_EQ(image.color, kShown);
            EXPECT_EQ(image.texture, m.Backscreen_BannerTextures[static_cast<size_t>(i - 1)]);
            ASSERT_NE(image.texture, nullptr);
            EXPECT_EQ(image.texture->width, 320);
        }
        ASSERT_TRUE(Obj(std::string(panel) + "/CrossPromo/IASBanner2").GetComponent<engine::Button>()->Press());
        EXPECT_EQ(Opened(), std::vector<std::string>{m.Backscreen_BannerURLs.at(1)});
    }
}

TEST_F(ShippedFeed, ADownloadedFeedCannotUseTheTokenToReachLocalFiles) {
    Boot();
    server.Put("/ad/1.json", Feed({{"11", "com.Marrowind.a", "", "{assets}/crosspromo/banners/tiny_garden.png?1"}}));
    auto& m = AddManager();
    Settle(10);
    EXPECT_FALSE(m.Main_IASReady());
    EXPECT_TRUE(HasPart(NewLog(), "is not a http(s) address like the feed's own"));
    EXPECT_FALSE(fs::exists(fs::path(dir / "data") / "image-cache" / "tiny_garden_1.png"));
}

TEST_F(ShippedFeed, TheRunConfigMayNameTheShippedFeedByTheTokenToo) {
    Boot({}, 7, json{{"crosspromo", {{"feedUrl", "{assets}/crosspromo/feed.json"}}}});
    auto go = engine::GameObject::Create("IAS_Manager");
    auto* m = go->AddComponent<IAS_Manager>();
    m->BundleID = "com.cradle.game";
    ASSERT_TRUE(RunUntil([&] { return BothReady(*m); }));
    EXPECT_EQ(m->Main_BannerURLs.size(), 3u);
    for (const auto& t : m->Backscreen_BannerTextures) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, 320);
    }
}

}  // namespace
}  // namespace crosspromo::testing
