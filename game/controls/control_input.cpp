/*
 * Merges the key state with a count of touch holds for each control and turns the result into two
 * axis values; Hold and Release change the counts, Held and Axis only read them.
 */
#include "game/controls/control_input.h"

#include <memory>

#include "engine/core/engine.h"

namespace game {

namespace {

// The keys of each control, in the order of Control.
constexpr std::array<std::array<const char*, 2>, 4> kKeys{{{"W", "Up"}, {"S", "Down"}, {"A", "Left"}, {"D", "Right"}}};

}  // namespace

ControlInput& ControlInput::Current() {
    return engine::Engine::Current().Service<ControlInput>([] { return std::make_unique<ControlInput>(); });
}

void ControlInput::Hold(Control c) { ++touches_[Index(c)]; }

void ControlInput::Release(Control c) {
    int& n = touches_[Index(c)];
    // A release without a hold, as after ReleaseAll, is ignored; a negative count would swallow
    // the next press.
    if (n > 0) --n;
}

bool ControlInput::Held(Control c) const {
    if (TouchHeld(c)) return true;
    if (!engine::Engine::HasCurrent()) return false;
    const engine::Engine& eng = engine::Engine::Current();
    for (const char* key : kKeys[Index(c)])
        if (eng.GetKey(key)) return true;
    return false;
}

engine::Vec2 ControlInput::Axis() const {
    auto v = [this](Control c) { return Held(c) ? 1.0f : 0.0f; };
    // Opposite controls held together cancel out to 0.
    return {v(Control::Right) - v(Control::Left), v(Control::Forward) - v(Control::Back)};
}

}  // namespace game
