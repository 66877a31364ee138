// Settings: the settings panel of the main menu. A slider sets the master volume
// and three buttons pick the graphics preset; both are stored at once and
// applied at once, and each start of the panel shows the stored choices.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace frontend {

class Settings : public engine::Component {
    CRADLE_COMPONENT(Settings)
public:
    engine::Ref<engine::Slider> volumeSlider;  // 0 to 1
    engine::Ref<engine::Text> percentageText;  // volume in percent, digits only
    engine::Ref<engine::Image> lowQualityText;
    engine::Ref<engine::Image> mediumQualityText;
    engine::Ref<engine::Image> highQualityText;
    engine::Sprite lowHiglight, lowSimple;
    engine::Sprite mediumHilight, mediumSimple;
    engine::Sprite highHilight, highSimple;

    void Start() override;

    void LowQuality();
    void MediumQuality();
    void HighQuality();
    void SetQuality();
    void UpdateVolume();

    // The percentage shown for a stored volume: single-precision volume × 100 with
    // the fraction dropped, so 0.53 shows 52.
    static int Percentage(float volume);

private:
    void ShowPercentage();
};

}  // namespace frontend
