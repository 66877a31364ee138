// Helpers for the UI component tests: a probe component whose registered
// operations record that they ran (and what the object's slider held then), a
// probe that records the inverse-kinematics passes it hears and can set goals
// from inside them, and a way to wire an action-list call by hand.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/data/action_list.h"

namespace ui_test {

class UiTestListener : public engine::Component {
    CRADLE_COMPONENT(UiTestListener)
public:
    std::vector<std::string> heard;  // "Bump", "Slider 0.5", ...

    void Bump() { heard.push_back("Bump"); }
    // What a settings panel does on a slider change: read the slider.
    void ReadSlider();
};

class UiTestIKProbe : public engine::Component {
    CRADLE_COMPONENT(UiTestIKProbe)
public:
    std::vector<int> layers;  // the layer of every pass heard
    std::function<void(UiTestIKProbe&)> onPass;

    void OnAnimatorIK(int layer) override {
        layers.push_back(layer);
        if (auto f = onPass) f(*this);
    }
};

// Appends the call `target`.`call`(`arg`) to `list`, resolved against the running
// scene; false (with the fault in the test's output) when it does not resolve.
bool AddCall(engine::ActionList& list, const std::string& target, const std::string& call,
             engine::json arg = nullptr);

}  // namespace ui_test
