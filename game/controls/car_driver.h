// CarDriver: the player's car. While it is driven, forward accelerates (and
// brakes a car that is rolling backwards), back brakes and then reverses,
// left and right steer; with neither pedal the car rolls to a stop. Steering
// turns the car only while it rolls, in full once it is at `steerFullSpeed`, and
// the other way round when reversing. Speeds are kept within the limits.
//
// The car is driven while it is active and its `driver` (the mother) is away,
// that is inactive: the level tasks that put her in the car hide her, and those
// that let her out show her again. SetDriving(true) drives it whatever she does,
// for a level that keeps her visible.
#pragma once

#include "engine/core/component.h"

namespace game {

class CarDriver : public engine::Component {
    CRADLE_COMPONENT(CarDriver)
public:
    float acceleration = 8;        // m/s², either way
    float brakeDeceleration = 16;  // m/s² while a pedal works against the motion
    float drag = 3;                // m/s² with neither pedal
    float maxSpeed = 14;           // m/s forwards
    float maxReverseSpeed = 5;     // m/s backwards
    float steerSpeed = 90;         // degrees per second at full steer
    float steerFullSpeed = 4;      // m/s from which the steering turns in full
    float areaLimit = 0;           // the car stays within |x|, |z| <= this; 0: anywhere
    engine::Ref<engine::GameObject> driver;  // while this object is inactive, the car is driven
    bool driving = false;          // driven whatever the driver does (SetDriving)
    float speed = 0;               // runtime: m/s along the car's forward axis, negative backwards

    void SetDriving(bool on) { driving = on; }
    // Whether the player drives the car now.
    bool Driving() const;

    void Update() override;
    void OnDisable() override { speed = 0; }
};

}  // namespace game
