// FirstTimeLoading: the loading screen of the start-up scene. Before its first
// frame it empties the bar and starts two routines together: one steps through
// the pictures, each with its caption, for an equal share of `loadingTime`; the
// other fills the bar over `loadingTime` of scaled time, holds it full for 2 s,
// then shows the privacy canvas and hides the whole loading screen (the parent
// of this component's object).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace frontend {

class FirstTimeLoading : public engine::Component {
    CRADLE_COMPONENT(FirstTimeLoading)
public:
    engine::Ref<engine::GameObject> privacyPolicyCanvas;       // hidden until the sequence ends; holds AdsPersonlize
    std::vector<engine::Ref<engine::GameObject>> screenshots;  // pictures, shown one after another
    std::vector<std::string> loadingBarTexts;                  // caption of each picture, same order
    engine::Ref<engine::Text> loadingText;                     // shows the current caption
    engine::Ref<engine::Image> loadingBar;                     // drawn by fill amount
    float loadingTime = 10;                                    // seconds of the whole sequence

    void Start() override;

private:
    engine::Routine ShowPictures();
    engine::Routine FillBar();
};

}  // namespace frontend
