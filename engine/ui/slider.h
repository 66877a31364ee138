// Slider: a UI control holding a value between `minValue` and `maxValue`,
// rounded to whole numbers when `wholeNumbers` is set. Setting a new value runs
// `onValueChanged`; its listeners read the slider's `value`.
#pragma once

#include "engine/core/component.h"
#include "engine/data/action_list.h"

namespace engine {

class Slider : public Component {
    CRADLE_COMPONENT(Slider)
public:
    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;  // whether the player may drag it; code may always set it
    ActionList onValueChanged;

    // Clamps (and rounds) `v`, sets it, and runs `onValueChanged` when the value changed.
    void SetValue(float v);
    // The same without running `onValueChanged`.
    void SetValueWithoutNotify(float v);
    // `v` as this slider would hold it: within the range (NaN: the minimum), rounded when whole.
    float Constrain(float v) const;
    // The value as a fraction of the range, 0..1.
    float normalizedValue() const;

    void Awake() override;
    void Describe(json& v) const override;
};

}  // namespace engine
