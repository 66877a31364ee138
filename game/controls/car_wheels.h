// CarWheels: a car model's wheels roll with how far the car goes. Each frame the
// distance its object moved along its own forward axis turns the named wheel
// joints of its model about their axles (local x), through the object's Animator,
// by distance over `wheelRadius`; reversing rolls them back, and a car that does
// not move holds them still.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace game {

class CarWheels : public engine::Component {
    CRADLE_COMPONENT(CarWheels)
public:
    std::string wheels = "wheel.FL wheel.FR wheel.RL wheel.RR";  // joint names, separated by spaces
    float wheelRadius = 0.36f;  // m
    float turned = 0;           // runtime: degrees the wheels have rolled

    void Start() override;
    void LateUpdate() override;

private:
    engine::Vec3 last_;
    std::vector<std::string> joints_;  // `wheels` split into names, kept until it changes
    std::string jointsOf_;             // the `wheels` text that `joints_` was split from
};

}  // namespace game
