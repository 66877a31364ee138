// CameraZone: a box of the world (`size`, centred on its object) where the
// follow camera frames the mother from `offset` instead of its own, so that in
// small rooms it comes in close enough to show her and what she handles.
#pragma once

#include "engine/core/component.h"

namespace game {

class CameraZone : public engine::Component {
    CRADLE_COMPONENT(CameraZone)
public:
    engine::Vec3 size{10, 4, 10};
    engine::Vec3 offset{0, 5, -6};

    // Whether `point` (world) lies in the box; an inactive zone holds nothing.
    bool Holds(engine::Vec3 point) const;
};

}  // namespace game
