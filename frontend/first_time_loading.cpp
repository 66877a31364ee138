/*
 * Plays the start-up loading sequence with two coroutines that share loadingTime but never wait
 * for each other. ShowPictures only swaps pictures and captions; FillBar drives the bar and alone
 * decides when the screen gives way to the privacy canvas. Both tolerate missing references, which
 * CheckData reports from the scene data.
 */
#include "frontend/first_time_loading.h"

#include <sstream>

#include "engine/platform/log.h"
#include "engine/time/time.h"

namespace frontend {

CRADLE_REGISTER(FirstTimeLoading)

using engine::GameObject;
using engine::Ref;

namespace {

std::string Decimal(size_t n) { return std::to_string(n); }

// The stream drops trailing zeros: 10 prints as "10", where std::to_string would give "10.000000".
std::string Seconds(float s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

void CheckData(const FirstTimeLoading& s, std::vector<std::string>& faults) {
    if (!s.privacyPolicyCanvas) faults.push_back("privacyPolicyCanvas: no object set; the consent screen would never show");
    if (s.screenshots.empty()) faults.push_back("screenshots: at least one picture is needed");
    for (size_t i = 0; i < s.screenshots.size(); ++i)
        if (!s.screenshots[i]) faults.push_back("screenshots: entry " + Decimal(i) + " is not set");
    // Surplus captions pass the check, as ShowPictures uses only those whose index has a picture.
    if (s.loadingBarTexts.size() < s.screenshots.size())
        faults.push_back("loadingBarTexts: " + Decimal(s.loadingBarTexts.size()) + " captions for " +
                         Decimal(s.screenshots.size()) + " pictures; every picture needs one");
    if (!s.loadingText) faults.push_back("loadingText: no text label set");
    if (!s.loadingBar) faults.push_back("loadingBar: no image set");
    // Written as a negated comparison so that NaN, which fails every comparison, is reported too.
    if (!(s.loadingTime >= 0)) faults.push_back("loadingTime: must be 0 seconds or more, is " + Seconds(s.loadingTime));
}

}  // namespace

void FirstTimeLoading::reflect(engine::Reflection<FirstTimeLoading>& r) {
    r.field("privacyPolicyCanvas", &FirstTimeLoading::privacyPolicyCanvas)
        .field("screenshots", &FirstTimeLoading::screenshots)
        .field("loadingBarTexts", &FirstTimeLoading::loadingBarTexts)
        .field("loadingText", &FirstTimeLoading::loadingText)
        .field("loadingBar", &FirstTimeLoading::loadingBar)
        .field("loadingTime", &FirstTimeLoading::loadingTime)
        .check(&CheckData);
}

void FirstTimeLoading::Start() {
    // Empties the bar before either coroutine starts, so a fill left in the scene data does not
    // show.
    if (loadingBar) loadingBar->SetFillAmount(0);
    StartRoutine(ShowPictures());
    StartRoutine(FillBar());
}

engine::Routine FirstTimeLoading::ShowPictures() {
    // Has to come first: the lines below divide by the number of pictures and call back(), which
    // is undefined on an empty vector.
    if (screenshots.empty()) {
        engine::LogError("FirstTimeLoading: no loading pictures set; nothing to show");
        co_return;
    }
    // An equal share for each picture: 10 s and 4 pictures give 2.5 s.
    const float step = loadingTime / static_cast<float>(screenshots.size());
    const GameObject* last = screenshots.back().Get();
    for (size_t i = 0; i < screenshots.size(); ++i) {
        const Ref<GameObject> picture = screenshots[i];
        if (picture) picture->SetActive(true);
        if (loadingText && i < loadingBarTexts.size()) loadingText->SetText(loadingBarTexts[i]);
        co_await engine::WaitSeconds{step};
        // The last picture stays up, wherever else it appears in the list.
        if (picture && picture.Get() != last) picture->SetActive(false);
    }
    co_await engine::WaitSeconds{loadingTime};
    engine::Log("All objects have been loaded!");
}

engine::Routine FirstTimeLoading::FillBar() {
    float elapsed = 0;
    // A loadingTime of 0 skips the loop, and with it the division by zero inside.
    while (elapsed < loadingTime) {
        elapsed += engine::Time::deltaTime();
        if (loadingBar) loadingBar->SetFillAmount(elapsed / loadingTime);
        co_await engine::NextFrame{};
    }
    // Needed when the loop never ran, since Start left the bar empty; it also makes the end value
    // exactly 1.
    if (loadingBar) loadingBar->SetFillAmount(1);
    co_await engine::WaitSeconds{2};
    // The canvas must come on before the parent is hidden, because hiding it ends this coroutine.
    if (privacyPolicyCanvas) privacyPolicyCanvas->SetActive(true);
    // Hiding the loading screen also ends this component's routines.
    if (GameObject* screen = gameObject().parent()) screen->SetActive(false);
    else engine::LogWarning("FirstTimeLoading: its object has no parent, so the loading screen stays on");
}

}  // namespace frontend
