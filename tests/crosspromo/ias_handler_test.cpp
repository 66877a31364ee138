// The banner views on a live manager and a real HTTP server: hidden until their
// set is ready, then the set's image, opaque; taps open the banner's store URL
// and nothing else; every later selection shows within two frames. The sample
// feed of assets/crosspromo runs through the fixture scene as well.
#include "crosspromo/ias_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crosspromo/ias_manager.h"
#include "engine/data/scene_loader.h"
#include "tests/crosspromo/crosspromo_fixture.h"

namespace crosspromo::testing {
namespace {

using IasHandler = CrossPromoWorld;

// Drives banner views through the fixture's engine and local server and checks what a player would
// notice: the image's texture and colour, and the addresses a tap opens. A typical test boots the
// engine, puts a feed on the server, adds a manager and views, and steps frames until the manager
// reports a set ready. It then runs two more frames before looking at a view, since a view may
// take that long to pick up a selection. Expected textures and URLs are mostly read back from the
// manager's own arrays, where banner n sits at index n - 1. The last test loads a scene instead of
// building the objects by hand.
const engine::Color kHidden{1, 1, 1, 0};
const engine::Color kShown{1, 1, 1, 1};

// Dereferences without a check, so the view's object must carry a RawImage, as those made by
// AddView do.
engine::RawImage& Image(IAS_Handler& v) { return *v.GetComponent<engine::RawImage>(); }

// Copies just the addresses from the app's record of opened URLs, so a test can compare the whole
// list and catch an extra open as well as a missing one.
std::vector<std::string> Opened() {
    std::vector<std::string> out;
    for (const auto& u : engine::app().openedUrls()) out.push_back(u.url);
    return out;
}

TEST_F(IasHandler, HiddenUntilItsSetIsReadyThenShowsTheImageOpaque) {
    Boot();
    // The slow answer keeps the set unready during the first frames, which leaves time to check
    // the hidden state and the early tap.
    server.PutSlow("/ad/1.json", Feed({{"21", "com.Marrowind.b"}, {"11", "com.Marrowind.a"}}), 200);
    auto& m = AddManager();
    auto& view = AddView("Banner2", 2, false);
    EXPECT_EQ(Image(view).color, kHidden);
    Frames(2);
    EXPECT_EQ(Image(view).color, kHidden);
    EXPECT_EQ(Image(view).texture, nullptr);
    view.FncBtnPress();
    EXPECT_TRUE(Opened().empty()) << "a tap before the set is ready opens nothing";
    ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
    Frames(2);
    EXPECT_EQ(Image(view).color, kShown);
    EXPECT_EQ(Image(view).texture, m.Main_BannerTextures[1]);
    // NewLog moves the fixture's read position forward, so the later call returns just what was
    // logged after this point, including the tap's line.
    EXPECT_TRUE(HasPart(NewLog(), "GetAdTexture requested! bannerIndex:2, isBackscreen:False"));
    view.FncBtnPress();
    EXPECT_EQ(Opened(), std::vector<std::string>{StoreUrl("com.Marrowind.b")});
    EXPECT_TRUE(Has(NewLog(), "Banner2: I am clicked."));
}

TEST_F(IasHandler, BackscreenViewTwoShowsTheSecondShuffledImageAndOpensItsUrl) {
    Boot({}, 3);
    server.Put("/ad/1.json", Feed({{"11", "com.Marrowind.a"},
                                   {"12", "com.Marrowind.b"},
                                   {"13", "com.Marrowind.c"},
                                   {"14", "com.Marrowind.d"}}));
    auto& m = AddManager();
    auto& view = AddView("Back2", 2, true);
    ASSERT_TRUE(RunUntil([&] { return m.Backscreen_IASReady(); }));
    Frames(2);
    // The feed has four slots but the backscreen set holds three, so one slot is left over.
    ASSERT_EQ(m.Backscreen_BannerTextures.size(), 3u);
    EXPECT_EQ(Image(view).texture, m.Backscreen_BannerTextures[1]);
    const std::string package = m.Backscreen_BannerURLs[1].substr(m.Backscreen_BannerURLs[1].find('=') + 1);
    EXPECT_EQ(Image(view).texture->source, server.Url("/img/" + package + ".png?1"));
    view.FncBtnPress();
    EXPECT_EQ(Opened(), std::vector<std::string>{m.Backscreen_BannerURLs[1]});
}

TEST_F(IasHandler, MainViewOutsideIncludedScreensShowsTheOpaquePlaceholderAndStillOpens) {
    Boot();
    server.Put("/ad/1.json", Feed({{"21", "com.Marrowind.b"}, {"11", "com.Marrowind.a"}}));
    // The setup callback runs before the manager's first frame, so the screen list is in place
    // before anything is selected. Banner 2 is not in {1}.
    auto& m = AddManager("/ad/1.json", [](IAS_Manager& x) { x.includedScreenIDs = {1}; });
    auto& view = AddView("Banner2", 2, false);
    ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
    Frames(2);
    ASSERT_NE(Image(view).texture, nullptr);
    // The placeholder is recognised by its source name and its width of 100; the URL at the same
    // index is still filled in, which is why the tap below works.
    EXPECT_EQ(Image(view).texture->source, "blank");
    EXPECT_EQ(Image(view).texture->width, 100);
    EXPECT_EQ(Image(view).color, kShown);
    view.FncBtnPress();
    EXPECT_EQ(Opened(), std::vector<std::string>{StoreUrl("com.Marrowind.b")});
}

TEST_F(IasHandler, FeedErrorHidesEveryViewForTheRun) {
    Boot();
    server.PutStatus("/ad/1.json", 404);
    auto& m = AddManager();
    std::vector<IAS_Handler*> views{&AddView("Main1", 1, false), &AddView("Back1", 1, true), &AddView("Back3", 3, true)};
    // Settle also waits for downloads that start during its own frames, so the failed requests are
    // over before the reset is tried.
    Settle(10);
    m.ResetMainBanners();  // nothing to reset: the set was never ready
    Settle(10);
    for (auto* v : views) {
        EXPECT_EQ(Image(*v).color, kHidden) << v->name();
        v->FncBtnPress();
    }
    EXPECT_TRUE(Opened().empty());
    // AddManager points both sets at this one path, which accounts for two requests; a retry or a
    // refetch after the reset would raise the count.
    EXPECT_EQ(server.Hits("/ad/1.json"), 2);
}

TEST_F(IasHandler, BannerOutsideTheSetAndViewWithoutManagerStayHidden) {
    Boot();
    // No manager exists yet, so these frames and the tap exercise the view with no instance to
    // ask.
    auto& lonely = AddView("Lonely", 1, false);
    Frames(3);
    lonely.FncBtnPress();
    EXPECT_EQ(Image(lonely).color, kHidden);
    server.Put("/ad/1.json", Feed({{"11", "com.Marrowind.a"}}));
    auto& m = AddManager();
    // The feed has a single slot, so banner 4 lies beyond the set even once that set is ready.
    auto& far = AddView("Main4", 4, false);
    ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
    Frames(2);
    EXPECT_EQ(Image(far).color, kHidden);
    far.FncBtnPress();
    EXPECT_TRUE(Opened().empty());
}

// Store URLs come from the feed: only web pages and store links may open.
TEST_F(IasHandler, TapRefusesAddressesThatAreNoWebOrStoreLink) {
    // Each address gets a fresh engine, and Boot also rewinds the log position, so neither the
    // opened list nor the log lines carry over from the previous round.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "intent://scan#Intent;end"}) {
        SCOPED_TRACE(url);
        Boot();
        server.Put("/ad/1.json", Feed({{"11", "com.Marrowind.a", url}}));
        auto& m = AddManager();
        auto& view = AddView("Main1", 1, false);
        // The set becomes ready even with such an address; the refusal comes at the tap, where it
        // is logged.
        ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
        Frames(2);
        view.FncBtnPress();
        EXPECT_TRUE(Opened().empty());
        EXPECT_TRUE(HasPart(NewLog(), "refused to open"));
    }
}

TEST_F(IasHandler, ResetShowsTheNewSelectionWithinTwoFrames) {
    Boot();
    // Two slots compete for screen 1, so the reset has a different banner to move to; with one
    // slot the final inequality could not hold.
    server.Put("/ad/1.json", Feed({{"12", "com.Marrowind.b"}, {"11", "com.Marrowind.a"}}));
    auto& m = AddManager("/ad/1.json", [](IAS_Manager& x) { x.isAd1 = true; });
    auto& view = AddView("Main1", 1, false);
    ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
    Frames(2);
    const auto before = Image(view).texture;
    m.ResetMainBanners();
    // No frame has run since the reset, so this checks that the call itself leaves the view's
    // image alone.
    EXPECT_EQ(Image(view).texture, before) << "the old image stays during the reset";
    ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
    Frames(2);
    EXPECT_EQ(Image(view).texture, m.Main_BannerTextures[0]);
    EXPECT_NE(Image(view).texture, before);
}

// The sample feed from assets/, with its image addresses made absolute, through
// the playtest fixture scene: both sets ready, each view showing its banner.
TEST_F(IasHandler, SampleFeedShowsBothSetsInTheFixtureScene) {
    const std::string assets = std::string(CRADLE_SOURCE_DIR) + "/assets";
    std::string feed = engine::testing::ReadFile(assets + "/crosspromo/feed.json");
    // The 8 is the length of "{assets}". The search restarts from the front after each replacement
    // and ends once no marker is left.
    for (size_t at; (at = feed.find("{assets}")) != std::string::npos;) feed.replace(at, 8, "file://" + assets);
    engine::testing::WriteFile(dir / "feed.json", feed);
    // The feed address reaches the manager through the run config here, because the manager comes
    // from the scene and not from AddManager.
    Boot({"com.Kestrune.starblocks"}, 5,
         json{{"crosspromo", {{"feedUrl", "file://" + (dir / "feed.json")}}}});
    const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/tests/fixtures/crosspromo");
    std::vector<std::string> faults;
    ASSERT_TRUE(loader.Install(*eng, faults));
    ASSERT_TRUE(eng->LoadSceneNow("CrossPromo")) << ::testing::PrintToString(faults);
    // Checked before the dereference below, since it is loading the scene that should have set the
    // instance.
    ASSERT_TRUE(IAS_Manager::Instance);
    auto& m = *IAS_Manager::Instance;
    ASSERT_TRUE(RunUntil([&] { return BothReady(m); }));
    Frames(2);
    // Screen 1 without the installed star_blocks is tiny_garden; screen 2 leaves this game out.
    EXPECT_EQ(m.Main_BannerURLs[0], StoreUrl("com.Marrowind.tinygarden"));
    EXPECT_EQ(m.Main_BannerURLs[1], "market://details?id=com.Kestrune.skykites");
    for (const char* path : {"Canvas/Main/Banner1", "Canvas/Main/Banner2", "Canvas/Main/Banner3", "Canvas/Back/Banner1",
                             "Canvas/Back/Banner2", "Canvas/Back/Banner3"}) {
        auto* go = eng->FindObject(path);
        ASSERT_NE(go, nullptr) << path;
        auto* image = go->GetComponent<engine::RawImage>();
        EXPECT_EQ(image->color, kShown) << path;
        ASSERT_NE(image->texture, nullptr) << path;
        // A width of 320 tells a real banner from the 100 wide placeholder, which would also be
        // opaque and non-null.
        EXPECT_EQ(image->texture->width, 320) << path;
    }
    auto* tap = eng->FindObject("Canvas/Main/Banner1")->GetComponent<engine::Button>();
    ASSERT_NE(tap, nullptr);
    // Pressing the scene's own button, instead of calling FncBtnPress directly, also tests that
    // the scene connects the button to the view.
    EXPECT_TRUE(tap->Press());
    EXPECT_EQ(Opened(), std::vector<std::string>{StoreUrl("com.Marrowind.tinygarden")});
}

}  // namespace
}  // namespace crosspromo::testing
