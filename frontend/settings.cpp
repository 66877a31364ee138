/*
 * Applies the stored volume and quality when the component starts and stores each change made
 * through its operations. A change is written to its key first; the audio listener, quality
 * preset, button faces and percentage text are then set from what the key holds. The start and the
 * later changes thus share the same drawing methods, and the keys remain the one source for what
 * is shown.
 */
#include "frontend/settings.h"

#include <cmath>
#include <string>

#include "engine/platform/log.h"
#include "engine/ui/audio_listener.h"
#include "engine/ui/quality_settings.h"
#include "game/state_keys.h"

namespace frontend {

CRADLE_REGISTER(Settings)

namespace keys = game::keys;

namespace {

void CheckData(const Settings& s, std::vector<std::string>& faults) {
    const std::pair<const char*, bool> required[] = {
        {"volumeSlider", static_cast<bool>(s.volumeSlider)},
        {"percentageText", static_cast<bool>(s.percentageText)},
        {"lowQualityText", static_cast<bool>(s.lowQualityText)},
        {"mediumQualityText", static_cast<bool>(s.mediumQualityText)},
        {"highQualityText", static_cast<bool>(s.highQualityText)},
    };
    for (const auto& [field, set] : required)
        if (!set) faults.push_back(std::string(field) + ": not set");
    // The slider's value is stored unscaled as the volume, so the ranges have to match: a slider
    // from 0 to 100 set at 50 would be shown as 5000.
    if (s.volumeSlider && (s.volumeSlider->minValue != 0 || s.volumeSlider->maxValue != 1))
        faults.push_back("volumeSlider: the volume runs from 0 to 1; the slider's range must be 0 to 1");
    if (s.volumeSlider && s.volumeSlider->wholeNumbers)
        faults.push_back("volumeSlider: a whole-number slider can only give volume 0 or 1");
}

void SetFace(const engine::Ref<engine::Image>& face, const engine::Sprite& sprite) {
    if (face) face->sprite = sprite;
}

}  // namespace

void Settings::reflect(engine::Reflection<Settings>& r) {
    r.field("volumeSlider", &Settings::volumeSlider)
        .field("percentageText", &Settings::percentageText)
        .field("lowQualityText", &Settings::lowQualityText)
        .field("mediumQualityText", &Settings::mediumQualityText)
        .field("highQualityText", &Settings::highQualityText)
        .field("lowHiglight", &Settings::lowHiglight)
        .field("lowSimple", &Settings::lowSimple)
        .field("mediumHilight", &Settings::mediumHilight)
        .field("mediumSimple", &Settings::mediumSimple)
        .field("highHilight", &Settings::highHilight)
        .field("highSimple", &Settings::highSimple)
        .op("LowQuality", &Settings::LowQuality)
        .op("MediumQuality", &Settings::MediumQuality)
        .op("HighQuality", &Settings::HighQuality)
        .op("SetQuality", &Settings::SetQuality)
        .op("UpdateVolume", &Settings::UpdateVolume)
        .check(&CheckData);
}

// The cast cuts off the fraction instead of rounding: 0.5 gives 50, and 0.999 gives 99.
int Settings::Percentage(float volume) {
    const float percent = volume * 100.0f;  // kept in single precision on purpose
    // NaN fails both comparisons, so the negated test catches it along with huge values. Casting
    // either to int would be undefined behaviour.
    if (!(percent > -1e9f && percent < 1e9f)) return 0;
    return static_cast<int>(percent);
}

void Settings::ShowPercentage() {
    if (percentageText) percentageText->SetText(keys::Decimal(Percentage(keys::GetFloat(keys::Volume))));
}

void Settings::Start() {
    SetQuality();
    const float volume = keys::GetFloat(keys::Volume);
    // Set directly from the key, so the stored volume applies even when the scene has no slider.
    engine::AudioListener::SetVolume(volume);
    if (volumeSlider) volumeSlider->SetValue(volume);
    engine::Log("Volume " + std::to_string(volume));
    ShowPercentage();
}

void Settings::LowQuality() {
    keys::Set(keys::Quality, "Low");
    SetQuality();
}

void Settings::MediumQuality() {
    keys::Set(keys::Quality, "Medium");
    SetQuality();
}

void Settings::HighQuality() {
    keys::Set(keys::Quality, "High");
    SetQuality();
}

// Any other stored name leaves the preset and all three faces as they are.
void Settings::SetQuality() {
    // The comparison is exact and case-sensitive, so these names must stay identical to the ones
    // the three quality methods store.
    const std::string quality = keys::GetString(keys::Quality);
    if (quality == "Low") {
        // Each branch sets all three faces, one highlighted and two plain, which clears the
        // highlight of the previous choice.
        engine::QualitySettings::SetQualityLevel(1);
        SetFace(highQualityText, highSimple);
        SetFace(mediumQualityText, mediumSimple);
        SetFace(lowQualityText, lowHiglight);
    } else if (quality == "Medium") {
        engine::QualitySettings::SetQualityLevel(3);
        SetFace(highQualityText, highSimple);
        SetFace(mediumQualityText, mediumHilight);
        SetFace(lowQualityText, lowSimple);
    } else if (quality == "High") {
        engine::QualitySettings::SetQualityLevel(5);
        SetFace(highQualityText, highHilight);
        SetFace(mediumQualityText, mediumSimple);
        SetFace(lowQualityText, lowSimple);
    }
}

void Settings::UpdateVolume() {
    if (!volumeSlider) {
        engine::LogWarning("Settings.UpdateVolume: no volume slider");
        return;
    }
    // The store has to come first, because the listener and ShowPercentage both read the key; in
    // another order they would use the previous volume. A slider at 0.25 ends as the text 25.
    keys::Set(keys::Volume, volumeSlider->value);
    engine::AudioListener::SetVolume(keys::GetFloat(keys::Volume));
    ShowPercentage();
}

}  // namespace frontend
