// HomeScreen1: the second long-lived controller on the mediation ad network. It
// drives the menu interstitial (pause, the way home, play from the menu) on a
// unit of its own and the medium rectangle that the game toggles after a level
// ends or on pause. Without a ready interstitial unit the direct network takes
// the request. The medium rectangle has a load time-out and a bounded retry; when
// a requested one does not come in time or its retries are over, the scene's
// fallback panels take its place until it shows or is hidden.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace ads {

class HomeScreen1 : public engine::Component {
    CRADLE_COMPONENT(HomeScreen1)
public:
    static inline engine::Ref<HomeScreen1> instance;  // the single live controller

    // Settings of the build (config/ads.json, overridable by the run config's
    // "adSettings"); a scene that sets one keeps its own value.
    std::string MediationSdkKey;
    std::string InterstitialAdUnitId;
    std::string MRecAdUnitId;
    float mrecTimeout = 10.0f;  // scaled seconds a medium-rectangle load may take before it is reported

    int interstitialRetryAttempt = 0;              // consecutive interstitial load failures
    engine::Ref<engine::GameObject> watchAdPanel;  // waiting panel before an interstitial; optional
    bool isAdShown = false;                        // the medium rectangle is on screen
    int retryAttempt = 0;                          // consecutive medium-rectangle load failures
    bool isMrecLoaded = false;                     // loaded since the last load request
    engine::RoutineHandle timeoutRoutine;          // the running load time-out
    bool showOnLoadRequest = false;                // show the medium rectangle as soon as it loads
    // Shown in the medium rectangle's place when a show is pending and the load has
    // timed out or its retries are over; hidden when it shows or HideMrec runs.
    std::vector<engine::Ref<engine::GameObject>> fallbackPanels;

    void Awake() override;
    // Registers for the SDK's initialisation, sets the key and initialises the SDK.
    void Start() override;
    // The menu interstitial unit and the medium rectangle, once the SDK is up.
    void OnSdkInitialized();
    void LoadInterstitial();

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
    void ShowFallbackPanels();
    void HideFallbackPanels();
    void SetUpMrec();
    // Readiness of the menu interstitial unit, as the SDK reports it.
    virtual bool InterstitialReady() const;
};

}  // namespace ads
