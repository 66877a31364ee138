// TaskProp: a thing a level's task moves about, such as the bottle, a toy, the
// watering can or the baby herself. `PickUp` puts it in the carrier's hands: on
// the carrier's bone when the prop also has a BoneAttachment, else at
// `carryOffset` from the carrier. `PutDown` sets it on a place (an object
// marking where it rests: the high chair's seat, the toy box, the counter).
#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

class TaskProp : public engine::Component {
    CRADLE_COMPONENT(TaskProp)
public:
    engine::Ref<engine::GameObject> carrier;  // who picks it up (the mother)
    std::string bone;                         // the carrier's bone it sits on while carried
    engine::Vec3 carryOffset;                 // from the bone, or from the carrier without one
    engine::Vec3 carryRotation;               // Euler degrees, the same way
    bool carried = false;                     // runtime: in the carrier's hands

    void PickUp();
    void PutDown(engine::GameObject* place);
};

}  // namespace game
