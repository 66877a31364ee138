// TrafficCar: a car of the road traffic. It drives from waypoint to waypoint in
// order at its own `speed`, back to the first after the last (a loop), and
// turns its nose towards the point it heads for at most `turnSpeed` degrees a
// second. The car's own collider and tag (not "Player") let the game's zones and
// coins tell it from the player; a solid one holds the player's car.
//
// It waits instead of driving into the car ahead: while another traffic car, or
// one of `waitFor` (the player's car), stands within `lookAhead` metres of its
// nose along the way to its next point, it does not move. Of two cars waiting
// for each other, the one that finds the other already waiting goes.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/physics/shapes.h"

namespace game {

class TrafficCar : public engine::Component {
    CRADLE_COMPONENT(TrafficCar)
public:
    std::vector<engine::Ref<engine::GameObject>> waypoints;  // the loop, in order
    float speed = 6;         // m/s
    float turnSpeed = 240;   // degrees per second; 0 faces the next point at once
    int targetIndex = 0;     // the waypoint it heads for (the scene may start it elsewhere)
    float lookAhead = 0;     // metres watched beyond its nose; 0: it never waits
    std::vector<engine::Ref<engine::GameObject>> waitFor;  // besides the other traffic cars
    int laps = 0;            // runtime: times it reached the first waypoint
    bool waiting = false;    // runtime: something stood in its way in the last frame

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Advance();
    // What stands within the look-ahead along `way` (unit, on the ground), or null.
    const engine::GameObject* InTheWay(engine::Vec3 way) const;
    const engine::GameObject* blocker_ = nullptr;  // what it waited for in the last frame; compared only
};

}  // namespace game
