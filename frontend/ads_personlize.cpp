/*
 * Runs the consent and rating buttons of the start-up canvas and moves on to the main menu. The
 * consent buttons change only npaTempValue and the look of the panel; Continue is the step that
 * writes the choice to the stored keys. Start, Continue, Cancel and both outcomes of a rating end
 * in AlreadyRateUsDoneOrNot, which schedules LoadNextScene. A low rating gets there through the
 * coroutine LeaveAfterThanks, which leaves time to read the thanks.
 */
#include "frontend/ads_personlize.h"

#include <algorithm>

#include "engine/core/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"
#include "engine/ui/image.h"
#include "game/state_keys.h"

namespace frontend {

CRADLE_REGISTER(AdsPersonlize)

namespace keys = game::keys;
using engine::GameObject;
using engine::Ref;

namespace {

constexpr int kMainMenuBuildIndex = 1;
constexpr float kHandOverDelay = 1.0f;
constexpr float kThanksDelay = 1.5f;
constexpr int kStarsThatRate = 4;  // this many stars or more count as a rating

// An unset reference is skipped, so a handler still does the rest of its work when the scene lacks
// one of its objects.
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

// The picture of a star button that takes the chosen face: its target graphic,
// else an Image on the button's own object.
engine::Image* StarFace(const engine::Button& star) {
    return star.targetGraphic ? star.targetGraphic.Get() : star.GetComponent<engine::Image>();
}

// Adds every fault it finds to the list instead of stopping at the first, so one check run reports
// all gaps in the scene data.
void CheckData(const AdsPersonlize& s, std::vector<std::string>& faults) {
    const auto need = [&faults](const Ref<GameObject>& go, const char* field) {
        if (!go) faults.push_back(std::string(field) + ": no object set");
    };
    need(s.rateUsPanel, "rateUsPanel");
    need(s.thankxForFeedBackText, "thankxForFeedBackText");
    need(s.AdPanel, "AdPanel");
    need(s.Personlisedbar, "Personlisedbar");
    need(s.Unpersonlisedbar, "Unpersonlisedbar");
    need(s.AcceptText, "AcceptText");
    need(s.DeclineText, "DeclineText");
    need(s.continueBg, "continueBg");
    need(s.loadingBar, "loadingBar");
    // Looks for the Image only when the object is set; a missing object is already reported above
    // and gives one fault, not two.
    if (s.continueBg && !s.continueBg->GetComponent<engine::Image>())
        faults.push_back("continueBg: object \"" + s.continueBg->name() + "\" has no Image to tint");
    for (size_t i = 0; i < s.rateUsSTarBtnz.size(); ++i) {
        const Ref<engine::Button>& star = s.rateUsSTarBtnz[i];
        if (!star) faults.push_back("rateUsSTarBtnz: entry " + std::to_string(i) + " is not set");
        else if (!StarFace(*star))
            faults.push_back("rateUsSTarBtnz: entry " + std::to_string(i) + " (\"" + star->name() +
                             "\") has no Image to show the chosen star");
    }
}

}  // namespace

void AdsPersonlize::reflect(engine::Reflection<AdsPersonlize>& r) {
    r.field("rateUsPanel", &AdsPersonlize::rateUsPanel)
        .field("rateUsSTarBtnz", &AdsPersonlize::rateUsSTarBtnz)
        .field("thankxForFeedBackText", &AdsPersonlize::thankxForFeedBackText)
        .field("yellowStarSprite", &AdsPersonlize::yellowStarSprite)
        .field("gameTitle", &AdsPersonlize::gameTitle)
        .field("IsThisTollvik", &AdsPersonlize::IsThisTollvik)
        .field("AdPanel", &AdsPersonlize::AdPanel)
        .field("Personlisedbar", &AdsPersonlize::Personlisedbar)
        .field("Unpersonlisedbar", &AdsPersonlize::Unpersonlisedbar)
        .field("AcceptText", &AdsPersonlize::AcceptText)
        .field("DeclineText", &AdsPersonlize::DeclineText)
        .field("continueBg", &AdsPersonlize::continueBg)
        .field("continueBgGenuineClr", &AdsPersonlize::continueBgGenuineClr)
        .field("loadingBar", &AdsPersonlize::loadingBar)
        .field("npaTempValue", &AdsPersonlize::npaTempValue)
        .op("AlreadyRateUsDoneOrNot", &AdsPersonlize::AlreadyRateUsDoneOrNot)
        .op("LoadNextScene", &AdsPersonlize::LoadNextScene)
        .op("PersonalisedadsSet", &AdsPersonlize::PersonalisedadsSet)
        .op("UnPersonalisedadsSet", &AdsPersonlize::UnPersonalisedadsSet)
        .op("Continue", &AdsPersonlize::Continue)
        .op("OnClickPrivacyPolicy", &AdsPersonlize::OnClickPrivacyPolicy)
        .op("RateUsPanel", &AdsPersonlize::RateUsPanel)
        .op("Cancel", &AdsPersonlize::Cancel)
        .check(&CheckData)
        // The choice starts as non-personalised and only the panel's buttons change
        // it: a scene that set it could store a personalised consent never given.
        .check([](const AdsPersonlize& s, std::vector<std::string>& faults) {
            if (s.npaTempValue != 1)
                faults.push_back("npaTempValue: chosen on the consent panel and starts at 1 (non-personalised); "
                                 "scene data cannot set it");
        });
}

void AdsPersonlize::Start() {
    Show(AdPanel, false);
    AlreadyRateUsDoneOrNot();
}

// Looks up no rating marker: it shows the loading bar and schedules the scene change, whoever
// calls it.
void AdsPersonlize::AlreadyRateUsDoneOrNot() {
    Show(loadingBar, true);
    // Scheduled by name, so it runs even after this object has been hidden.
    Invoke("LoadNextScene", kHandOverDelay);
}

// The string given to Invoke and the operation name in reflect both spell this method's name, so a
// rename has to change all three together.
void AdsPersonlize::LoadNextScene() { engine::SceneManager::LoadSceneByIndex(kMainMenuBuildIndex); }

void AdsPersonlize::TintContinue(engine::Color c) {
    if (!continueBg) return;
    if (auto* image = continueBg->GetComponent<engine::Image>()) image->SetColor(c);
}

// Sets all four objects, as its counterpart below does, so the two buttons can be pressed in any
// order and as often as wanted. The 0 stays in memory until Continue stores it.
void AdsPersonlize::PersonalisedadsSet() {
    Show(Unpersonlisedbar, false);
    Show(Personlisedbar, true);
    Show(AcceptText, true);
    Show(DeclineText, false);
    npaTempValue = 0;
    TintContinue(continueBgGenuineClr);
}

void AdsPersonlize::UnPersonalisedadsSet() {
    Show(Unpersonlisedbar, true);
    Show(Personlisedbar, false);
    Show(AcceptText, false);
    Show(DeclineText, true);
    npaTempValue = 1;
    TintContinue(engine::Color{1, 0, 0, 1});
}

// Only Npa carries the choice; PolicyCheck and YesPrivacy become 1 for either answer. Without a
// press on a consent button the stored value is the initial 1.
void AdsPersonlize::Continue() {
    keys::Set(keys::Npa, npaTempValue);
    gameObject().SetActive(false);
    keys::Set(keys::PolicyCheck, 1);
    keys::Set(keys::YesPrivacy, 1);
    AlreadyRateUsDoneOrNot();
}

void AdsPersonlize::OnClickPrivacyPolicy() {
    engine::app().OpenURL(engine::app().siteBase() + (IsThisTollvik ? "/privacy.html" : "/Marrowind-privacy.html"));
}

// Four stars or more store the marker "Done" and open the store page; fewer stay in the app,
// colour the chosen stars and show the thanks text.
void AdsPersonlize::RateUsPanel(int buttonNo) {
    if (buttonNo >= kStarsThatRate) {
        const std::string marker = keys::RateUsKey(gameTitle);
        // The key's name depends on gameTitle and is built at run time, so its type has to be
        // given here by hand.
        keys::Set(keys::Key{marker, keys::KeyType::String}, "Done");
        engine::app().OpenURL(engine::app().storeBase() + "/store/apps/details?id=" + engine::app().identifier());
        Show(rateUsPanel, false);
        AlreadyRateUsDoneOrNot();
        return;
    }
    // Clamping comes before the cast because a negative int would turn into a huge size_t. With
    // five buttons, 3 colours entries 0 to 2 and -1 colours none; with only two buttons, 3 is cut
    // to 2.
    const size_t chosen = static_cast<size_t>(std::clamp(buttonNo, 0, static_cast<int>(rateUsSTarBtnz.size())));
    for (size_t i = 0; i < rateUsSTarBtnz.size(); ++i) {
        const Ref<engine::Button>& star = rateUsSTarBtnz[i];
        if (!star) continue;
        if (i < chosen) {
            if (engine::Image* face = StarFace(*star)) face->sprite = yellowStarSprite;
        }
        // Applies to unchosen stars too, so no star button can start a second rating while the
        // thanks text is up.
        star->SetInteractable(false);
    }
    Show(thankxForFeedBackText, true);
    StartRoutine(LeaveAfterThanks());
}

// The panel goes away 1.5 s after the rating and the scene change is scheduled 1 s after that, so
// the menu load is asked for about 2.5 s after the click.
engine::Routine AdsPersonlize::LeaveAfterThanks() {
    co_await engine::WaitSeconds{kThanksDelay};
    Show(rateUsPanel, false);
    AlreadyRateUsDoneOrNot();
}

// Leaves without writing the rating marker, unlike a rating of four stars or more.
void AdsPersonlize::Cancel() {
    Show(rateUsPanel, false);
    AlreadyRateUsDoneOrNot();
}

}  // namespace frontend
