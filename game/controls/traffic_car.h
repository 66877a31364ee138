// TrafficCar: a car of the road traffic. It drives from waypoint to waypoint in
// order at its own `speed`, back to the first after the last (a loop), and
// turns its nose towards the point it heads for at most `turnSpeed` degrees a
// second. The car's own trigger collider and tag (not "Player") let the game's
// zones and coins tell it from the player.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace game {

class TrafficCar : public engine::Component {
    CRADLE_COMPONENT(TrafficCar)
public:
    std::vector<engine::Ref<engine::GameObject>> waypoints;  // the loop, in order
    float speed = 6;         // m/s
    float turnSpeed = 240;   // degrees per second; 0 faces the next point at once
    int targetIndex = 0;     // the waypoint it heads for (the scene may start it elsewhere)
    int laps = 0;            // runtime: times it reached the first waypoint

    void Update() override;

private:
    void Advance();
};

}  // namespace game
