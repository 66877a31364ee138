/*
 * Turns a HUD picture towards a tagged object on the ground. LateUpdate keeps a target, asks
 * NearestTarget for another when that one is gone or inactive, and hands both positions and the
 * main camera's rotation to TurnTowards, whose angle becomes the arrow's local rotation about z.
 */
#include "game/target_arrow.h"

#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/ui/camera.h"

namespace game {

CRADLE_REGISTER(TargetArrow)

namespace {

void CheckData(const TargetArrow& a, std::vector<std::string>& faults) {
    if (!a.player) faults.push_back("player: not set");
    if (a.targetTag.empty()) faults.push_back("targetTag: empty; the arrow would find no spot");
    if (!a.gameObject().rect) faults.push_back("the object has no rect: the arrow is a picture on the HUD");
}

}  // namespace

void TargetArrow::reflect(engine::Reflection<TargetArrow>& r) {
    r.field("player", &TargetArrow::player)
        .field("targetTag", &TargetArrow::targetTag)
        .field("target", &TargetArrow::target)
        .check(&CheckData);
}

// Measures the way along the camera's right and ahead directions. With an unturned camera, a
// target straight to the right has across 1 and along 0, which gives 90 degrees; one straight
// ahead has 0 and 1, which gives 180, up the screen.
float TargetArrow::TurnTowards(engine::Vec3 from, engine::Vec3 to, const engine::Quat& camera) {
    // The camera's forward along the ground; looking straight down, its up is.
    engine::Vec3 ahead = camera.Rotate({0, 0, 1});
    if (std::hypot(ahead.x, ahead.z) < 1e-3f) ahead = camera.Rotate({0, 1, 0});
    const engine::Vec3 right = camera.Rotate({1, 0, 0});
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float across = dx * right.x + dz * right.z;
    const float along = dx * ahead.x + dz * ahead.z;
    // On the very spot, atan2 of 0 and negative zero would give a half turn, so this case leaves
    // the arrow unturned.
    if (across == 0 && along == 0) return 0;
    // Unturned the arrow points down the screen; a turn of t points it at (sin t, -cos t).
    return std::atan2(across, -along) * 180 / std::numbers::pi_v<float>;
}

void TargetArrow::OnEnable() { target = nullptr; }

// Needs player to be set, which LateUpdate checks first. The distance includes height, unlike the
// turn, and on a tie the object visited first wins.
engine::GameObject* TargetArrow::NearestTarget() const {
    engine::GameObject* best = nullptr;
    float bestDistance = 0;
    const engine::Vec3 at = player->transform().position();
    engine::Engine::Current().ForEachObject([&](engine::GameObject& go) {
        if (!go.activeInHierarchy() || !go.CompareTag(targetTag)) return;
        const float d = engine::Length(go.transform().position() - at);
        if (!best || d < bestDistance) best = &go, bestDistance = d;
    });
    return best;
}

void TargetArrow::LateUpdate() {
    const engine::Camera* camera = engine::Camera::main();
    if (!player || !camera) return;
    if (!target || !target->activeInHierarchy()) target = NearestTarget();
    if (!target) return;
    const float turn = TurnTowards(player->transform().position(), target->transform().position(),
                                   camera->transform().rotation());
    transform().localRotation = engine::Quat::Euler({0, 0, turn});
}

}  // namespace game
