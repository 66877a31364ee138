// ControlInput: the player's four movement controls (forward, back, left,
// right) as the walking and driving components read them. A control is held
// while one of its keys is held (W / Up, S / Down, A / Left, D / Right) or while
// an on-screen button holds it; keys and touch buttons therefore steer the same
// way. One per engine run, so the held buttons of a scene never leak into a
// later engine.
#pragma once

#include <array>

#include "engine/core/math.h"
#include "engine/data/codec.h"

namespace game {

enum class Control { Forward, Back, Left, Right };

class ControlInput {
public:
    // The input of the current engine run.
    static ControlInput& Current();

    // An on-screen button takes or lets go of a control; several may hold one.
    void Hold(Control c);
    void Release(Control c);
    void ReleaseAll() { touches_.fill(0); }

    bool TouchHeld(Control c) const { return touches_[Index(c)] > 0; }
    // Held by a key or by a button.
    bool Held(Control c) const;
    // x: right minus left, y: forward minus back; each -1, 0 or 1.
    engine::Vec2 Axis() const;

private:
    static size_t Index(Control c) { return static_cast<size_t>(c) & 3; }
    std::array<int, 4> touches_{};
};

}  // namespace game

CRADLE_ENUM(game::Control, "Forward", "Back", "Left", "Right")
