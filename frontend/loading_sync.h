// LoadingSync: the loading bar that starts play. While its object is shown the bar
// fills from empty in `waitTime` seconds of scaled time; once full it loads the
// gameplay scene when the mode number of the running menu, or of the last menu
// that ran, is 1 or 2, and otherwise leaves the full bar on screen. When that load
// is refused (a damaged scene file, reported by the engine) the loading screen
// hides itself, so the player is back on the scene they were in. The menu's
// loading screen and the gameplay scene's own loading screen both carry it.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace frontend {

class LoadingSync : public engine::Component {
    CRADLE_COMPONENT(LoadingSync)
public:
    engine::Ref<engine::Image> fillerAsync;  // drawn by fill amount, 0 to 1
    float waitTime = 30;                     // seconds for the bar to fill from empty

    void OnEnable() override;
    void Update() override;

private:
    bool loadRequested_ = false;  // the gameplay scene has been asked for since the last activation
    int failedLoadsAtRequest_ = 0;  // the engine's count of refused loads when it was asked
    bool warnedNoMenu_ = false;
};

}  // namespace frontend
