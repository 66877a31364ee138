// HomeScreen1: the second long-lived controller on the mediation ad network. It
// drives the menu interstitial (pause, the way home, play from the menu) on a
// unit of its own and the medium rectangle that the game toggles after a level
// ends or on pause. Without a ready interstitial unit the direct network takes
// the request. The medium rectangle has a load time-out and a bounded retry.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace ads {

class HomeScreen1 : public engine::Component {
    CRADLE_COMPONENT(HomeScreen1)
public:
    static inline engine::Ref<HomeScreen1> instance;  // the single live controller

    // Settings of the build.
    std::string MediationSdkKey = "CradleMediationStandInKey-0123456789_abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJKLMNOPQRSTUV";
    std::string InterstitialAdUnitId = "c4ad1e0000000011";
    std::string MRecAdUnitId = "c4ad1e0000000012";
    float mrecTimeout = 10.0f;  // scaled seconds a medium-rectangle load may take before it is reported

    int interstitialRetryAttempt = 0;              // consecutive interstitial load failures
    engine::Ref<engine::GameObject> watchAdPanel;  // waiting panel before an interstitial; optional
    bool isAdShown = false;                        // the medium rectangle is on screen
    int retryAttempt = 0;                          // consecutive medium-rectangle load failures
    bool isMrecLoaded = false;                     // loaded since the last load request
    engine::RoutineHandle timeoutRoutine;          // the running load time-out
    bool showOnLoadRequest = false;                // show the medium rectangle as soon as it loads
    std::vector<engine::Ref<engine::GameObject>> fallbackPanels;  // set in the scene; no step shows them

    void Awake() override;

    // Menu interstitial, the same sequence as the gameplay one on this unit.
    void ShowInterstitial();
    // Hides the medium rectangle when shown; else shows it if loaded, or once it loads.
    void ToggleMRecVisibility();
    // Hides the medium rectangle and drops a pending show.
    void HideMrec();
    // Requests a medium rectangle and restarts the load time-out.
    void LoadMrec();

    // Notifications of the medium-rectangle unit.
    void OnMrecLoaded();
    void OnMrecLoadFailed(const std::string& errorCodeName);
    void OnMrecClicked();
    void OnMrecRevenuePaid();

private:
    engine::Routine Wait_advert0();
    engine::Routine MrecTimeout();
    void CallAd();
    void ShowMrec();
    // Readiness of the menu interstitial unit; no mediation network is connected yet.
    virtual bool InterstitialReady() const { return false; }
};

}  // namespace ads
