// The consent screen: the two consent choices and what Continue stores, the
// privacy page, the rate-us stars and their marker key, and the hand-over to
// build index 1 one second after the start and after every button that leaves,
// also when the screen has hidden itself in the meantime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "frontend/ads_personlize.h"
#include "game/state_keys.h"
#include "tests/frontend/inline_scene_fixture.h"

namespace {

using frontend::AdsPersonlize;

// Shared by the scene text and the loops over the stars, so that both cover the same objects.
constexpr int kStars = 5;

// A privacy canvas "Privacy" with the consent panel, a rate-us panel of five star
// buttons (grey until chosen) and the loading indicator.
std::string ConsentDoc(const std::string& gameTitle, bool tollvik, const std::string& fields = "") {
    // Built in step: `stars` holds the star objects and `starRefs` the quoted paths to them. The
    // comma goes in front of all but the first, since JSON allows none after the last.
    std::string stars, starRefs;
    for (int i = 1; i <= kStars; ++i) {
        // The number serves as the object's name and as the argument of its click: "S3" calls
        // `RateUsPanel` with 3.
        const std::string n = std::to_string(i);
        stars += std::string(i > 1 ? "," : "") + R"({"name": "S)" + n +
                 R"(", "rect": {"size": [80, 80]}, "components": [{"type": "Image", "sprite": "grey"},
                  {"type": "Button", "onClick": [{"target": "Privacy", "call": "AdsPersonlize.RateUsPanel", "arg": )" +
                 n + "}]}]}";
        starRefs += std::string(i > 1 ? "," : "") + "\"Privacy/RateUs/S" + n + "\"";
    }
    // A non-empty `fields` replaces this whole block, star list included, so a test can leave out
    // or change single references. The title and the flag are written in either case.
    const std::string refs = fields.empty() ? R"(
        "rateUsPanel": "Privacy/RateUs", "rateUsSTarBtnz": [)" + starRefs + R"(],
        "thankxForFeedBackText": "Privacy/RateUs/Thanks", "yellowStarSprite": "yellow",
        "AdPanel": "Privacy/AdPanel", "Personlisedbar": "Privacy/AdPanel/PBar", "Unpersonlisedbar": "Privacy/AdPanel/UBar",
        "AcceptText": "Privacy/AdPanel/Accept", "DeclineText": "Privacy/AdPanel/Decline",
        "continueBg": "Privacy/AdPanel/Continue", "continueBgGenuineClr": [0, 0.5, 0.25, 1],
        "loadingBar": "Privacy/Loading")"
                                            : fields;
    // The scene opens with the non-personalised marks showing: "UBar" and "Decline" are active,
    // "PBar" and "Accept" are not. "Plain" has no image and "Bare" has a button but no image; they
    // serve the data test at the end, which points references at them.
    return R"({"name": "Small", "objects": [
      {"name": "Privacy", "rect": {"size": [1280, 720]}, "components": [{"type": "AdsPersonlize",
        "gameTitle": ")" + gameTitle + R"(", "IsThisTollvik": )" + (tollvik ? "true" : "false") + "," + refs + R"(}],
       "children": [
        {"name": "AdPanel", "rect": {"size": [900, 600]}, "children": [
          {"name": "PBar", "active": false, "rect": {"size": [40, 40]}},
          {"name": "UBar", "rect": {"size": [40, 40]}},
          {"name": "Accept", "active": false, "rect": {"size": [400, 40]}},
          {"name": "Decline", "rect": {"size": [400, 40]}},
          {"name": "Continue", "rect": {"size": [300, 80]}, "components": [{"type": "Image", "color": [1, 1, 1, 1]},
            {"type": "Button", "onClick": [{"target": "Privacy", "call": "AdsPersonlize.Continue"}]}]},
          {"name": "Plain", "rect": {"size": [10, 10]}}
        ]},
        {"name": "RateUs", "rect": {"size": [900, 500]}, "children": [)" + stars + R"(,
          {"name": "Thanks", "active": false, "rect": {"size": [400, 40]}},
          {"name": "Bare", "rect": {"size": [80, 80]}, "components": [{"type": "Button"}]}
        ]},
        {"name": "Loading", "active": false, "rect": {"size": [400, 40]}}
      ]}
    ]})";
}

// A test usually enters the scene, drops the load the start has scheduled, presses something and
// times the load that follows. Several tests enter again inside a loop and expect no menu loads,
// no opened pages and empty prefs each time, so entering has to begin afresh.
class Consent : public frontendtest::InlineSceneFixture {
protected:
    void EnterConsent(const std::string& gameTitle = "Cradle", bool tollvik = false) {
        // A failed `ASSERT` inside a helper leaves just that helper. The wrapper passes the
        // failure on, here and in the tests, so that nobody goes on with a null screen.
        ASSERT_NO_FATAL_FAILURE(Enter(ConsentDoc(gameTitle, tollvik)));
        ASSERT_NE(consent(), nullptr);
    }
    AdsPersonlize* consent() { return Find<AdsPersonlize>("Privacy"); }
    // Drops the hand-over that the start scheduled, so that a button's own can be timed.
    void DropStartHandOver() {
        // Checks that the load was pending before cancelling it; otherwise a renamed callback
        // would make the cancel do nothing and the start's load would spoil the timing.
        ASSERT_TRUE(consent()->IsInvoking("LoadNextScene"));
        consent()->CancelInvoke("LoadNextScene");
    }
    // No menu load just before `seconds` from now, one just after.
    void ExpectHandOverAfter(double seconds) {
        // Looks 0.05 s before and 0.05 s after the due time: for 1 that is at 0.95 s and 1.05 s.
        // These are seconds of real time, so a test at half speed passes doubled values. The clock
        // ends 0.05 s past `seconds`, which matters to whatever follows.
        Seconds(seconds - 0.05);
        EXPECT_EQ(menuLoads(), 0);
        EXPECT_EQ(sceneName(), "Small");
        Seconds(0.1);
        EXPECT_EQ(menuLoads(), 1);
        EXPECT_EQ(sceneName(), "MainMenu");
        EXPECT_EQ(eng->activeScene()->buildIndex(), 1);
    }
    // Stars count from 1, like their names and the argument of `RateUsPanel`.
    engine::Button& star(int n) { return *Find<engine::Button>("Privacy/RateUs/S" + std::to_string(n)); }
    // The sprite's name stands for the picture: "grey" as the scene sets it, "yellow" once chosen.
    std::string starFace(int n) { return Find<engine::Image>("Privacy/RateUs/S" + std::to_string(n))->sprite.name; }
    bool Stored(const std::string& key) { return engine::prefs().HasKey(key); }
};

TEST_F(Consent, TheStartHidesTheConsentPanelAndHandsOverASecondLater) {
    ASSERT_NO_FATAL_FAILURE(EnterConsent());
    // The start itself hides the panel; the scene text leaves it active.
    EXPECT_FALSE(Active("Privacy/AdPanel"));
    EXPECT_TRUE(Active("Privacy/Loading"));
    ExpectHandOverAfter(1);
    EXPECT_TRUE(engine::prefs().All().empty());  // the start stores nothing
}

TEST_F(Consent, HandOverDelaysRunOnScaledTime) {
    ASSERT_NO_FATAL_FAILURE(EnterConsent());
    // The scale changes after the start has scheduled its load, so a delay already running has to
    // follow the new scale: 1 s at half speed takes 2 s.
    engine::Time::SetTimeScale(0.5f);
    ExpectHandOverAfter(2);
    engine::Time::SetTimeScale(1);
}

TEST_F(Consent, TheButtonsDelaysRunOnScaledTimeToo) {
    struct Case {
        const char* name;
        void (*press)(AdsPersonlize&);
        // The scaled delays divided by 0.5: three stars give (1.5 + 1) / 0.5 = 5, the single
        // one-second delays give 1 / 0.5 = 2.
        double leavesAfter;  // seconds of real time at half speed
    };
    const Case cases[] = {
        {"three stars: 1.5 s, then 1 s", [](AdsPersonlize& c) { c.RateUsPanel(3); }, 5},
        {"five stars", [](AdsPersonlize& c) { c.RateUsPanel(5); }, 2},
        {"cancel", [](AdsPersonlize& c) { c.Cancel(); }, 2},
        {"continue", [](AdsPersonlize& c) { c.Continue(); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(EnterConsent());
        ASSERT_NO_FATAL_FAILURE(DropStartHandOver());
        engine::Time::SetTimeScale(0.5f);
        c.press(*consent());
        ExpectHandOverAfter(c.leavesAfter);
        // Back to normal before the loop enters the scene again, so that each case starts at full
        // speed.
        engine::Time::SetTimeScale(1);
    }
}

TEST_F(Consent, ContinueStoresTheLastChoiceAndBothConfirmations) {
    struct Case {
        std::string choices;  // P personalised, U non-personalised, in order
        int npa;
    };
    // The last letter decides, and no choice at all gives 1, the non-personalised value. "PP"
    // checks that repeating a choice does not toggle it.
    const Case cases[] = {{"", 1}, {"P", 0}, {"PU", 1}, {"UP", 0}, {"U", 1}, {"PP", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("choices \"" + c.choices + "\"");
        ASSERT_NO_FATAL_FAILURE(EnterConsent());
        ASSERT_NO_FATAL_FAILURE(DropStartHandOver());
        for (char choice : c.choices) {
            if (choice == 'P') consent()->PersonalisedadsSet();
            else consent()->UnPersonalisedadsSet();
        }
        // The choice is still held by the screen alone. `HasKey` is false while `GetInt` of the
        // game's keys returns 1, so that 1 is the key's default and not a stored value.
        EXPECT_FALSE(Stored("npa"));
        EXPECT_EQ(game::keys::GetInt(game::keys::Npa), 1);  // unconfirmed reads as non-personalised
        EXPECT_EQ(game::keys::GetInt(game::keys::PolicyCheck), 0);

        Obj("Privacy/AdPanel").SetActive(true);  // the scene may present the panel; the start hid it
        ASSERT_TRUE(Find<engine::Button>("Privacy/AdPanel/Continue")->Press());
        // The fallback of -1 tells a missing key from a stored 0, which is a proper value for
        // "npa".
        EXPECT_EQ(engine::prefs().GetInt("npa", -1), c.npa);
        EXPECT_EQ(engine::prefs().GetInt("PolicyCheck", -1), 1);
        EXPECT_EQ(engine::prefs().GetInt("yesprivacy", -1), 1);
        EXPECT_FALSE(Active("Privacy"));   // the screen hides itself ...
        // The indicator is a child of the screen that has just been hidden, so `Active` reports
        // the object's own flag and not whether it can be seen.
        EXPECT_TRUE(Active("Privacy/Loading"));
        // The scheduled load has to outlive the deactivation of the object that scheduled it.
        ExpectHandOverAfter(1);            // ... and still hands over
    }
}

TEST_F(Consent, EachChoiceMarksItselfAndTintsTheContinueButton) {
    struct Case {
        bool personalised;
        engine::Color tint;
        int npaTempValue;
    };
    // The personalised tint equals `continueBgGenuineClr` in the scene text. The red of the other
    // choice is not among the scene's fields, so it comes from the component.
    for (const Case& c : {Case{true, {0, 0.5f, 0.25f, 1}, 0}, Case{false, {1, 0, 0, 1}, 1}}) {
        SCOPED_TRACE(c.personalised);
        ASSERT_NO_FATAL_FAILURE(EnterConsent());
        // Start from the other choice, so that every mark has to change.
        if (c.personalised) consent()->UnPersonalisedadsSet();
        else consent()->PersonalisedadsSet();
        if (c.personalised) consent()->PersonalisedadsSet();
        else consent()->UnPersonalisedadsSet();
        // The two bars and the two texts work as pairs: one of each is active, and the other must
        // have been switched off.
        EXPECT_EQ(Active("Privacy/AdPanel/PBar"), c.personalised);
        EXPECT_EQ(Active("Privacy/AdPanel/UBar"), !c.personalised);
        EXPECT_EQ(Active("Privacy/AdPanel/Accept"), c.personalised);
        EXPECT_EQ(Active("Privacy/AdPanel/Decline"), !c.personalised);
        EXPECT_EQ(Find<engine::Image>("Privacy/AdPanel/Continue")->color, c.tint);
        // Read through the type's field table, with the same coding as the stored "npa": 0 for
        // personalised, 1 for not.
        const auto* field = AdsPersonlize::StaticType().Field("npaTempValue");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->get(consent()), c.npaTempValue);
        EXPECT_FALSE(Stored("npa"));  // nothing is stored before Continue
    }
}

TEST_F(Consent, ThePrivacyPageOpensOnTheStudioSiteAndLeavesNothingElse) {
    struct Case {
        bool tollvik;
        std::string url;
    };
    for (const Case& c : {Case{true, "https://site.test/privacy.html"}, Case{false, "https://site.test/Marrowind-privacy.html"}}) {
        SCOPED_TRACE(c.url);
        ASSERT_NO_FATAL_FAILURE(EnterConsent("Cradle", c.tollvik));
        ASSERT_NO_FATAL_FAILURE(DropStartHandOver());
        consent()->OnClickPrivacyPolicy();
        // The whole list is compared, so a second page opened by the same click would fail too.
        // The flag alone decides between the two pages; the title is the same in both cases.
        EXPECT_EQ(openedUrls(), std::vector<std::string>{c.url});
        EXPECT_FALSE(consent()->IsInvoking("LoadNextScene"));
        // Twice the usual delay of one second, so a load scheduled by the click would have fired
        // by now.
        Seconds(2);
        EXPECT_EQ(menuLoads(), 0);
        EXPECT_TRUE(engine::prefs().All().empty());
    }
}

TEST_F(Consent, ThreeStarsOrFewerThankThePlayerAndLeaveTwoAndAHalfSecondsLater) {
    for (int chosen = 1; chosen <= 3; ++chosen) {
        SCOPED_TRACE(chosen);
        ASSERT_NO_FATAL_FAILURE(EnterConsent());
        ASSERT_NO_FATAL_FAILURE(DropStartHandOver());
        Obj("Privacy/Loading").SetActive(false);  // shown by the start; hidden to see it come back
        consent()->rateUsPanel->SetActive(true);
        ASSERT_TRUE(star(chosen).Press());
        for (int n = 1; n <= kStars; ++n) {
            // A choice of 2 turns S1 and S2 yellow and leaves S3 to S5 grey.
            EXPECT_EQ(starFace(n), n <= chosen ? "yellow" : "grey") << "star " << n;
            // The lock covers all five stars, not just the chosen ones, so a second press cannot
            // change the rating while the thanks are showing.
            EXPECT_FALSE(star(n).interactable) << "star " << n;
        }
        EXPECT_TRUE(Active("Privacy/RateUs/Thanks"));
        EXPECT_FALSE(Stored("CradleRateUs"));
        EXPECT_TRUE(openedUrls().empty());

        // The checks at 1.45 s and 1.55 s enclose the 1.5 s for which the thanks stay up. The
        // hand-over check then looks at 1.55 + 0.9 = 2.45 s and at 2.55 s, around the total of 2.5
        // s.
        Seconds(1.45);
        EXPECT_TRUE(Active("Privacy/RateUs"));
        EXPECT_FALSE(Active("Privacy/Loading"));
        Seconds(0.1);
        EXPECT_FALSE(Active("Privacy/RateUs"));
        EXPECT_TRUE(Active("Privacy/Loading"));
        ExpectHandOverAfter(0.95);  // 2.5 s after the press in all
        EXPECT_TRUE(engine::prefs().All().empty());
    }
}

TEST_F(Consent, FourOrFiveStarsStoreTheMarkerOpenTheStorePageAndLeaveASecondLater) {
    for (int chosen = 4; chosen <= 5; ++chosen) {
        SCOPED_TRACE(chosen);
        ASSERT_NO_FATAL_FAILURE(EnterConsent("Baby Care"));
        ASSERT_NO_FATAL_FAILURE(DropStartHandOver());
        consent()->rateUsPanel->SetActive(true);
        ASSERT_TRUE(star(chosen).Press());
        // The title and "RateUs" with nothing between them.
        EXPECT_EQ(engine::prefs().GetString("Baby CareRateUs", "<absent>"), "Done");
        // The marker is the one key stored: rating must not confirm any consent on the side.
        EXPECT_EQ(engine::prefs().All().size(), 1u);
        EXPECT_EQ(openedUrls(), std::vector<std::string>{"https://shop.test/store/apps/details?id=com.cradle.inline"});
        EXPECT_FALSE(Active("Privacy/RateUs"));
        EXPECT_TRUE(Active("Privacy/Loading"));
        // Unlike a low rating, this path shows no thanks and leaves the stars grey, because the
        // panel closes at once.
        EXPECT_FALSE(Active("Privacy/RateUs/Thanks"));
        for (int n = 1; n <= kStars; ++n) EXPECT_EQ(starFace(n), "grey") << "star " << n;
        ExpectHandOverAfter(1);
    }
}

TEST_F(Consent, CancelClosesTheRateUsPanelAndLeavesASecondLater) {
    ASSERT_NO_FATAL_FAILURE(EnterConsent());
    ASSERT_NO_FATAL_FAILURE(DropStartHandOver());
    consent()->rateUsPanel->SetActive(true);
    consent()->Cancel();
    EXPECT_FALSE(Active("Privacy/RateUs"));
    EXPECT_TRUE(Active("Privacy/Loading"));
    ExpectHandOverAfter(1);
    EXPECT_TRUE(engine::prefs().All().empty());
    EXPECT_TRUE(openedUrls().empty());
}

TEST_F(Consent, EveryHandOverSchedulesALoadAndTheFirstToFireReplacesTheScene) {
    ASSERT_NO_FATAL_FAILURE(EnterConsent());
    // The start's load is now due in 0.5 s, while those scheduled below are due in 1 s, that is at
    // 1.5 s from the start.
    Seconds(0.5);
    consent()->Cancel();          // a second load, due half a second after the start's
    consent()->RateUsPanel(5);    // and a third
    ExpectHandOverAfter(0.5);
    // Runs well past 1.5 s, when the other two would have fired if they had survived the change of
    // scene.
    Seconds(2);
    EXPECT_EQ(menuLoads(), 1);    // the later ones went with the scene
    EXPECT_EQ(sceneName(), "MainMenu");
}

TEST(AdsPersonlizeData, EveryReferenceOfTheConsentScreenMustBeSet) {
    // Leaves out the star list and `continueBg`, so that the cases can supply those two in the
    // form they need.
    const std::string others = R"(
        "rateUsPanel": "Privacy/RateUs",
        "thankxForFeedBackText": "Privacy/RateUs/Thanks", "yellowStarSprite": "yellow",
        "AdPanel": "Privacy/AdPanel", "Personlisedbar": "Privacy/AdPanel/PBar", "Unpersonlisedbar": "Privacy/AdPanel/UBar",
        "AcceptText": "Privacy/AdPanel/Accept", "DeclineText": "Privacy/AdPanel/Decline",
        "loadingBar": "Privacy/Loading")";
    // Adds one valid star but still no `continueBg`. The first case relies on that gap, and later
    // ones fill it with their own object.
    const std::string complete = others + R"(, "rateUsSTarBtnz": ["Privacy/RateUs/S1"])";
    struct Case {
        std::string fields;
        std::string fault;
    };
    // Three cases share the same document, which sets nothing but `continueBg`, and each looks for
    // a different fault. The build therefore has to collect its faults and must not stop at the
    // first one.
    const Case cases[] = {
        {complete, "AdsPersonlize.continueBg: no object set"},
        {complete + R"(, "continueBg": "Privacy/AdPanel/Plain")", "AdsPersonlize.continueBg: object \"Plain\" has no Image"},
        {R"("continueBg": "Privacy/AdPanel/Continue")", "AdsPersonlize.AdPanel: no object set"},
        {R"("continueBg": "Privacy/AdPanel/Continue")", "AdsPersonlize.rateUsPanel: no object set"},
        {R"("continueBg": "Privacy/AdPanel/Continue")", "AdsPersonlize.loadingBar: no object set"},
        {others + R"(, "continueBg": "Privacy/AdPanel/Continue", "rateUsSTarBtnz": ["Privacy/RateUs/S1", "Privacy/RateUs/Bare"])",
         "AdsPersonlize.rateUsSTarBtnz: entry 1 (\"Bare\") has no Image"},
        // A consent the player never gave must not come from the scene.
        {complete + R"(, "continueBg": "Privacy/AdPanel/Continue", "npaTempValue": 0)",
         "AdsPersonlize.npaTempValue: chosen on the consent panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const auto faults = frontendtest::FaultsOf(ConsentDoc("Cradle", false, c.fields));
        // A case passes when any fault contains the text, so the loader may put a location around
        // it and report further faults beside it.
        EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                                [&](const std::string& f) { return f.find(c.fault) != std::string::npos; }))
            << ::testing::PrintToString(faults);
    }
    // The complete set builds.
    std::vector<std::string> faults;
    // The control for the cases above: with `continueBg` pointing at a proper image the same
    // fields build without a fault, so the rejections come from what each case left out or
    // changed.
    const auto scene = engine::SceneLoader::Build(
        engine::json::parse(ConsentDoc("Cradle", false, complete + R"(, "continueBg": "Privacy/AdPanel/Continue")")),
        "small.json", faults);
    EXPECT_NE(scene, nullptr);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

}  // namespace
