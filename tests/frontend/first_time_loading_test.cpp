// The start-up loading screen: pictures with captions stepping through equal
// shares of the loading time, the bar filling over scaled time, and the privacy
// canvas replacing the whole loading screen 2 s after the bar is full. Checked on
// the game's own start-up scene and on small scenes that isolate one rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/time/time.h"
#include "frontend/first_time_loading.h"
#include "tests/frontend/inline_scene_fixture.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using frontend::FirstTimeLoading;

constexpr int kPictures = 5;
const std::string kLoader = "Canvas/LoadingScreen/Loader";

// The game's start-up scene, booted as the app does and run frame by frame.
class StartupLoading : public frontendtest::MenuFixture {
protected:
    void BootStart() { ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", {}, "Start")); }
    FirstTimeLoading& loading() { return *Obj(kLoader).GetComponent<FirstTimeLoading>(); }
    float fill() { return loading().loadingBar->fillAmount; }
    // The numbers of the pictures on screen, e.g. "2" or "45".
    std::string shownPictures() {
        std::string out;
        for (int i = 1; i <= kPictures; ++i)
            if (Active("Canvas/LoadingScreen/Pictures/" + std::to_string(i))) out += std::to_string(i);
        return out;
    }
    std::string caption() { return TextAt("Canvas/LoadingScreen/Caption"); }
};

TEST_F(StartupLoading, EachPictureShowsWithItsCaptionForItsShareOfTheLoadingTime) {
    ASSERT_NO_FATAL_FAILURE(BootStart());
    ASSERT_FLOAT_EQ(loading().loadingTime, 10.0f);
    ASSERT_EQ(loading().screenshots.size(), static_cast<size_t>(kPictures));
    const std::vector<std::string> captions = loading().loadingBarTexts;
    ASSERT_GE(captions.size(), static_cast<size_t>(kPictures));

    struct Moment {
        double at;            // seconds since the scene started
        std::string pictures;  // pictures on screen then
        size_t caption;
    };
    // Mid-points of each 2 s share, and after the sequence: the last picture stays.
    const Moment moments[] = {{1, "1", 0}, {3, "2", 1}, {5, "3", 2}, {7, "4", 3}, {9, "5", 4}, {11.5, "5", 4}};
    double now = kFrame;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.at);
        Seconds(m.at - now);
        now = m.at;
        EXPECT_EQ(shownPictures(), m.pictures);
        EXPECT_EQ(caption(), captions[m.caption]);
    }
    EXPECT_TRUE(Active("Canvas/LoadingScreen"));
    EXPECT_EQ(sceneName(), "Start");
}

TEST_F(StartupLoading, TheBarStartsEmptyAndFillsOverScaledTime) {
    struct Case {
        float timeScale;
        float fillAfterFiveSeconds;
    };
    for (const Case& c : {Case{1, 0.5f}, Case{0.5f, 0.25f}}) {
        SCOPED_TRACE(c.timeScale);
        ASSERT_NO_FATAL_FAILURE(BootStart());
        EXPECT_LT(fill(), 0.01f);  // emptied before the first frame, then one frame of filling
        engine::Time::SetTimeScale(c.timeScale);
        Seconds(5);
        EXPECT_NEAR(fill(), c.fillAfterFiveSeconds, 0.01f);
        engine::Time::SetTimeScale(1);
    }
}

TEST_F(StartupLoading, ThePrivacyCanvasReplacesTheLoadingScreenTwoSecondsAfterTheBarIsFull) {
    ASSERT_NO_FATAL_FAILURE(BootStart());
    int frames = 1;
    while (fill() < 1.0f && frames < 1000) {
        EXPECT_FALSE(Active("PrivacyPolicyCanvas")) << "shown before the bar was full, frame " << frames;
        Frames(1);
        ++frames;
    }
    ASSERT_FLOAT_EQ(fill(), 1.0f);
    EXPECT_NEAR(frames * kFrame, 10.0, 2 * kFrame);

    Frames(119);  // just short of 2 s with a full bar
    EXPECT_FALSE(Active("PrivacyPolicyCanvas"));
    EXPECT_TRUE(Active("Canvas/LoadingScreen"));
    EXPECT_FLOAT_EQ(fill(), 1.0f);
    Frames(3);
    EXPECT_TRUE(Active("PrivacyPolicyCanvas"));
    EXPECT_FALSE(Active("Canvas/LoadingScreen"));  // the parent of the loading component's object
    EXPECT_TRUE(Active("Canvas"));
}

TEST_F(StartupLoading, TheConsentScreenHandsOverToBuildIndexOneASecondLater) {
    ASSERT_NO_FATAL_FAILURE(BootStart());
    int frames = 1;
    while (!Active("PrivacyPolicyCanvas") && frames < 1000) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(Active("PrivacyPolicyCanvas"));
    EXPECT_NEAR(frames * kFrame, 12.0, 3 * kFrame);  // 10 s of loading, 2 s with a full bar
    Frames(1);  // the consent component starts before its first frame
    EXPECT_FALSE(Active("PrivacyPolicyCanvas/AdPanel"));
    EXPECT_FALSE(Active("PrivacyPolicyCanvas/RateUsPanel"));
    EXPECT_TRUE(Active("PrivacyPolicyCanvas/LoadingBar"));

    Frames(56);
    EXPECT_EQ(sceneName(), "Start");
    Frames(5);
    EXPECT_EQ(sceneName(), "MainMenu");
    EXPECT_EQ(eng->activeScene()->buildIndex(), 1);
    EXPECT_EQ(requested, std::vector<std::string>({"Start", "MainMenu"}));
}

// Small scenes: a loading screen "Canvas/Screen" with pictures A and B, the
// loading component on "Canvas/Screen/Loader", and an empty privacy canvas.
std::string LoadingDoc(const std::string& screenshots, const std::string& captions, float loadingTime,
                       const std::string& extra = "") {
    return R"({"name": "Small", "objects": [
      {"name": "Canvas", "rect": {"size": [1280, 720]}, "children": [
        {"name": "Screen", "rect": {"size": [1280, 720]}, "children": [
          {"name": "A", "active": false, "rect": {"size": [100, 100]}, "components": [{"type": "Image"}]},
          {"name": "B", "active": false, "rect": {"size": [100, 100]}, "components": [{"type": "Image"}]},
          {"name": "Caption", "rect": {"size": [600, 60]}, "components": [{"type": "Text", "text": "before"}]},
          {"name": "Fill", "rect": {"size": [600, 30]}, "components": [{"type": "Image", "fillAmount": 0.7}]},
          {"name": "Loader", "rect": {"size": [0, 0]}, "components": [{"type": "FirstTimeLoading",
            "screenshots": )" + screenshots + R"(, "loadingBarTexts": )" + captions +
           R"(, "loadingTime": )" + std::to_string(loadingTime) + extra + R"(}]}
        ]}
      ]},
      {"name": "Privacy", "active": false, "rect": {"size": [1280, 720]}}
    ]})";
}

const std::string kRefs = R"(, "privacyPolicyCanvas": "Privacy", "loadingText": "Canvas/Screen/Caption",
                             "loadingBar": "Canvas/Screen/Fill")";

class SmallLoading : public frontendtest::InlineSceneFixture {
protected:
    std::string shown() {
        return std::string(Active("Canvas/Screen/A") ? "A" : "") + (Active("Canvas/Screen/B") ? "B" : "");
    }
    std::string caption() {
        auto* t = Find<engine::Text>("Canvas/Screen/Caption");
        return t ? t->text : "";
    }
    bool logged(const std::string& line) {
        const auto lines = logLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(SmallLoading, TheLastEntryOfThePicturesIsNeverHidden) {
    struct Moment {
        double at;
        std::string shown;
        std::string caption;
    };
    struct Case {
        const char* name;
        std::string screenshots;
        std::string captions;
        float loadingTime;
        std::vector<Moment> moments;
    };
    const Case cases[] = {
        {"a single picture stays for the whole sequence", R"(["Canvas/Screen/A"])", R"(["one"])", 2,
         {{0.5, "A", "one"}, {1.5, "A", "one"}, {3.5, "A", "one"}}},
        {"each earlier picture goes when its share ends", R"(["Canvas/Screen/A", "Canvas/Screen/B"])",
         R"(["one", "two", "spare"])", 2, {{0.5, "A", "one"}, {1.5, "B", "two"}, {3.5, "B", "two"}}},
        {"a picture listed again as the last one is kept", R"(["Canvas/Screen/A", "Canvas/Screen/B", "Canvas/Screen/A"])",
         R"(["one", "two", "three"])", 3, {{0.5, "A", "one"}, {1.5, "AB", "two"}, {2.5, "A", "three"}, {4.5, "A", "three"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Enter(LoadingDoc(c.screenshots, c.captions, c.loadingTime, kRefs)));
        double now = kFrame;
        for (const Moment& m : c.moments) {
            SCOPED_TRACE(m.at);
            Seconds(m.at - now);
            now = m.at;
            EXPECT_EQ(shown(), m.shown);
            EXPECT_EQ(caption(), m.caption);
        }
    }
}

TEST_F(SmallLoading, TheBarIsEmptiedAtStartAndTheCanvasComesTwoSecondsAfterItIsFull) {
    ASSERT_NO_FATAL_FAILURE(Enter(LoadingDoc(R"(["Canvas/Screen/A"])", R"(["one"])", 1, kRefs)));
    auto* bar = Find<engine::Image>("Canvas/Screen/Fill");
    ASSERT_NE(bar, nullptr);
    EXPECT_LT(bar->fillAmount.value(), 0.05f);  // the scene's 0.7 was set back to 0
    Seconds(0.5);
    EXPECT_NEAR(bar->fillAmount.value(), 0.5f, 0.03f);
    Seconds(2.45);  // 2.95 s: the bar has been full for a little under 2 s
    EXPECT_FLOAT_EQ(bar->fillAmount.value(), 1.0f);
    EXPECT_FALSE(Active("Privacy"));
    EXPECT_TRUE(Active("Canvas/Screen"));
    Seconds(0.1);
    EXPECT_TRUE(Active("Privacy"));
    EXPECT_FALSE(Active("Canvas/Screen"));
}

TEST_F(SmallLoading, TheDoneLineIsLoggedOnlyIfTheLoadingScreenIsStillUp) {
    // The line comes twice the loading time after the start, but hiding the loading
    // screen (loading time + 2 s) ends the routine that would write it.
    struct Case {
        float loadingTime;
        double before, after;  // seconds since the start to look at
        bool logged;
    };
    for (const Case& c : {Case{1, 1.9, 2.1, true}, Case{10, 19.9, 25, false}}) {
        SCOPED_TRACE(c.loadingTime);
        ASSERT_NO_FATAL_FAILURE(Enter(LoadingDoc(R"(["Canvas/Screen/A"])", R"(["one"])", c.loadingTime, kRefs)));
        Seconds(c.before);
        EXPECT_FALSE(logged("All objects have been loaded!"));
        Seconds(c.after - c.before);
        EXPECT_EQ(logged("All objects have been loaded!"), c.logged);
    }
}

TEST(FirstTimeLoadingData, BrokenLoadingScreensAreReportedByField) {
    struct Case {
        std::string doc;
        std::string fault;  // part of one fault's text
    };
    const Case cases[] = {
        {LoadingDoc("[]", "[]", 10, kRefs), "FirstTimeLoading.screenshots: at least one picture"},
        {LoadingDoc(R"(["Canvas/Screen/A", "Canvas/Screen/B"])", R"(["one"])", 10, kRefs),
         "FirstTimeLoading.loadingBarTexts: 1 captions for 2 pictures"},
        {LoadingDoc(R"(["Canvas/Screen/A"])", R"(["one"])", 10), "FirstTimeLoading.privacyPolicyCanvas"},
        {LoadingDoc(R"(["Canvas/Screen/A"])", R"(["one"])", 10), "FirstTimeLoading.loadingText"},
        {LoadingDoc(R"(["Canvas/Screen/A"])", R"(["one"])", 10), "FirstTimeLoading.loadingBar"},
        {LoadingDoc(R"(["Canvas/Screen/A"])", R"(["one"])", -1, kRefs), "FirstTimeLoading.loadingTime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const auto faults = frontendtest::FaultsOf(c.doc);
        EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                                [&](const std::string& f) { return f.find(c.fault) != std::string::npos; }))
            << ::testing::PrintToString(faults);
    }
}

}  // namespace
