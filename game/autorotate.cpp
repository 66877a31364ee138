#include "game/autorotate.h"

#include "engine/time/time.h"

namespace game {

CRADLE_REGISTER(Autorotate)

void Autorotate::reflect(engine::Reflection<Autorotate>& r) {
    r.field("rotationSpeed", &Autorotate::rotationSpeed)
        .field("localSpace", &Autorotate::localSpace)
        .field("Trans", +[](const Autorotate& a) {
            // A transform is its object: the driver shows the object's place and turn.
            return engine::Ref<engine::GameObject>(a.trans_ ? &a.trans_->gameObject() : nullptr);
        });
}

void Autorotate::Awake() { trans_ = &transform(); }

void Autorotate::Update() {
    if (!trans_) return;
    // Composed after the current rotation, so the turn is about the object's own
    // axes whichever rotation is read and written.
    const engine::Quat step = engine::Quat::Euler(rotationSpeed * engine::Time::deltaTime());
    if (localSpace)
        trans_->localRotation = trans_->localRotation * step;
    else
        trans_->SetRotation(trans_->rotation() * step);
}

}  // namespace game
