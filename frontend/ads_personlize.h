// AdsPersonlize: the consent component on the start-up scene's privacy canvas.
// It holds the player's choice between personalised and non-personalised ads
// until it is confirmed and stored under "npa", opens the privacy page, runs the
// rate-us panel, and hands over to the main menu (build index 1) one second
// after its start or after any button that leaves the screen. The hand-over is
// a call scheduled by name, so it still runs once the component has hidden its
// own object.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/button.h"

namespace frontend {

class AdsPersonlize : public engine::Component {
    CRADLE_COMPONENT(AdsPersonlize)
public:
    engine::Ref<engine::GameObject> rateUsPanel;
    std::vector<engine::Ref<engine::Button>> rateUsSTarBtnz;  // the star buttons, first star first
    engine::Ref<engine::GameObject> thankxForFeedBackText;
    engine::Sprite yellowStarSprite;  // face of a chosen star
    std::string gameTitle;            // first part of the rate-us marker key
    bool IsThisTollvik = false;       // chooses which privacy page opens
    engine::Ref<engine::GameObject> AdPanel;  // the consent panel
    engine::Ref<engine::GameObject> Personlisedbar;
    engine::Ref<engine::GameObject> Unpersonlisedbar;
    engine::Ref<engine::GameObject> AcceptText;
    engine::Ref<engine::GameObject> DeclineText;
    engine::Ref<engine::GameObject> continueBg;  // carries an Image, tinted by the choice
    engine::Color continueBgGenuineClr;          // tint for the personalised choice
    engine::Ref<engine::GameObject> loadingBar;  // shown before the hand-over

    void Start() override;

    void AlreadyRateUsDoneOrNot();
    void LoadNextScene();
    void PersonalisedadsSet();
    void UnPersonalisedadsSet();
    void Continue();
    void OnClickPrivacyPolicy();
    void RateUsPanel(int buttonNo);
    void Cancel();

private:
    engine::Routine LeaveAfterThanks();
    void TintContinue(engine::Color c);

    int npaTempValue = 1;  // chosen, not yet stored: 1 non-personalised, 0 personalised
};

}  // namespace frontend
