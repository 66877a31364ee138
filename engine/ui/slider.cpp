#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

CRADLE_REGISTER(Slider)

void Slider::reflect(Reflection<Slider>& r) {
    r.field("value", &Slider::value)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("interactable", &Slider::interactable)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("SetValue", &Slider::SetValue)
        .op("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

float Slider::Constrain(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::clamp(std::round(v), lo, hi);
    return v;
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float v) {
    const float next = Constrain(v);
    if (next == value) return;
    value = next;
    const auto keep = weak_from_this().lock();  // a listener may destroy the slider's object
    onValueChanged.Invoke();
}

void Slider::SetValueWithoutNotify(float v) { value = Constrain(v); }

// A value set in the scene outside the range is brought into it, as a player would see it.
void Slider::Awake() { value = Constrain(value); }

void Slider::Describe(json& v) const { v["value"] = value; }

}  // namespace engine
