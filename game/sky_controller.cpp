/*
 * Update glides the object towards its target while OnTap plays the animation and sound; the two
 * share no state, so a tap does not disturb the movement.
 */
#include "game/sky_controller.h"

#include <algorithm>

#include "engine/platform/log.h"
#include "engine/ui/audio_source.h"

namespace game {

CRADLE_REGISTER(SkyController)

namespace {

void CheckData(const SkyController& sc, std::vector<std::string>& faults) {
    if (!sc.targetPosition) faults.push_back("targetPosition: not set");
    if (!sc.GetComponent<engine::AudioSource>()) faults.push_back("the object has no AudioSource to play when tapped");
}

}  // namespace

void SkyController::reflect(engine::Reflection<SkyController>& r) {
    r.field("targetPosition", &SkyController::targetPosition).field("speed", &SkyController::speed).check(&CheckData);
}

void SkyController::Start() { animator_ = GetComponent<engine::Animator>(); }

void SkyController::Update() {
    const engine::GameObject* target = targetPosition.Live();
    if (!target) return;
    // Applied once per frame with no time factor: at speed 0.1, a distance of 10 becomes 9, then
    // 8.1.
    const float t = std::clamp(speed, 0.0f, 1.0f);  // a NaN speed stays NaN and moves nothing
    // The negated test also returns for NaN, which a plain t <= 0 would let through.
    if (!(t > 0)) return;
    const engine::Vec3 from = transform().position(), to = target->transform().position();
    // Weighted this way the ends are exact: 1 lands on the target, 0 stays put.
    transform().SetPosition(from * (1 - t) + to * t);
}

void SkyController::OnTap() {
    // A missing animator is passed over silently, whereas a missing sound is logged below.
    if (animator_) animator_->SetTrigger("Sun");
    if (auto* sound = GetComponent<engine::AudioSource>())
        sound->Play();
    else
        engine::LogWarning("SkyController " + gameObject().Path() + ": no sound to play");
}

}  // namespace game
