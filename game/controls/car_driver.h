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
//
// With a solid BoxCollider of its own the car is held by the solid colliders
// (buildings, walls, parked and traffic cars): met head on it stops, met at a
// slant it slides along, slowed. Without one it drives through everything.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/physics/box_collider.h"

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

private:
    const engine::BoxCollider* SolidBody() const;
    // The speed after `motion` ran into a solid that pushed the car `away`; false
    // when the car was not driving into it.
    bool Bump(engine::Vec3 motion, engine::Vec3 away, float dt);
    std::vector<engine::Shape3D> near_;  // kept between frames, so that driving allocates nothing
    bool touching_ = false;              // it ran into a solid in the last frame
};

}  // namespace game
