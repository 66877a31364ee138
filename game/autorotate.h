// Autorotate: spins its object at a steady rate, about the object's own axes.
#pragma once

#include "engine/core/component.h"

namespace game {

class Autorotate : public engine::Component {
    CRADLE_COMPONENT(Autorotate)
public:
    engine::Vec3 rotationSpeed;  // degrees per second about x, y, z
    bool localSpace = false;     // read and write the local rotation rather than the world one

    void Awake() override;
    void Update() override;

    // The object's own transform, kept when the component is created.
    engine::Transform* Trans() const { return trans_; }

private:
    engine::Transform* trans_ = nullptr;
};

}  // namespace game
