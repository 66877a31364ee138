// A player at the keyboard: walks the mother with W, A, S, D along a way clear
// of every solid thing (walk_route.h), or steers the car with the arrow keys,
// frame by frame until the target (a zone, a coin) is gone.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/controls/car_driver.h"
#include "game/controls/heading.h"
#include "tests/game/walk_route.h"

namespace game_test {

inline void ReleaseMoveKeys(engine::Engine& eng) {
    for (const char* k : {"W", "A", "S", "D", "Up", "Down", "Left", "Right"}) eng.SetKeyHeld(k, false);
}

// Steers `car` at `target` with the arrow keys; true once the target is gone.
inline bool DriveByKeys(engine::Engine& eng, engine::GameObject& car, engine::GameObject& target, int maxFrames, double dt) {
    for (int f = 0; f < maxFrames && target.activeInHierarchy(); ++f) {
        const engine::Vec3 d = target.transform().position() - car.transform().position();
        const float have = game::heading::OfRotation(car.transform().rotation());
        const float err = game::heading::TurnTowards(have, game::heading::Of(d), 1e9f) - have;
        ReleaseMoveKeys(eng);
        eng.SetKeyHeld("Up", true);
        if (err > 2) eng.SetKeyHeld("Right", true);
        if (err < -2) eng.SetKeyHeld("Left", true);
        eng.Frame(dt);
    }
    ReleaseMoveKeys(eng);
    return !target.activeInHierarchy();
}

// Walks `her` to `target` leg by leg, each leg held with one or two of W, A, S, D;
// true once the target is gone.
inline bool WalkByKeys(engine::Engine& eng, engine::GameObject& her, engine::GameObject& target, int maxFrames, double dt) {
    const WalkRoute grid(eng, her);
    EXPECT_FALSE(grid.Blocked(target.transform().position())) << target.Path() << " is not clear to stand on";
    const auto way = grid.Way(her.transform().position(), target.transform().position());
    EXPECT_FALSE(way.empty()) << "no way on foot to " << target.Path();
    int f = 0;
    for (const engine::Vec3& corner : way) {
        for (; f < maxFrames && target.activeInHierarchy(); ++f) {
            const engine::Vec3 d = corner - her.transform().position();
            if (std::fabs(d.x) < 0.06f && std::fabs(d.z) < 0.06f) break;
            ReleaseMoveKeys(eng);
            if (d.x > 0.06f) eng.SetKeyHeld("D", true);
            if (d.x < -0.06f) eng.SetKeyHeld("A", true);
            if (d.z > 0.06f) eng.SetKeyHeld("W", true);
            if (d.z < -0.06f) eng.SetKeyHeld("S", true);
            eng.Frame(dt);
        }
        if (!target.activeInHierarchy()) break;
    }
    ReleaseMoveKeys(eng);
    return !target.activeInHierarchy();
}

// Walks or drives, whichever she is doing now.
inline bool ReachByKeys(engine::Engine& eng, engine::GameObject& target, int maxFrames, double dt) {
    engine::GameObject& car = *eng.FindObject("PlayerCar");
    if (car.GetComponent<game::CarDriver>()->Driving()) return DriveByKeys(eng, car, target, maxFrames, dt);
    return WalkByKeys(eng, *eng.FindObject("Player"), target, maxFrames, dt);
}

}  // namespace game_test
