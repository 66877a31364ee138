/*
 * Forwards activation, deactivation and the player's entry to three separate action lists, the
 * first through a delayed call. It keeps no record of past runs, so a list runs again at each new
 * event.
 */
#include "game/check_point.h"

#include "engine/physics/collider.h"
#include "engine/platform/log.h"

namespace game {

CRADLE_REGISTER(CheckPoint)

void CheckPoint::reflect(engine::Reflection<CheckPoint>& r) {
    r.field("onEnabled", &CheckPoint::onEnabled)
        .field("onDisabled", &CheckPoint::onDisabled)
        .field("onTriggerEnter", &CheckPoint::onTriggerEnter)
        // Registered so that each activation can schedule it by name.
        .op("InvokeFunction", &CheckPoint::InvokeFunction);
}

// The string must match the op name registered in reflect; rename both together.
void CheckPoint::OnEnable() { Invoke("InvokeFunction", kEnableDelay); }

void CheckPoint::InvokeFunction() {
    if (!onEnabled.empty()) onEnabled.Invoke();
    engine::Log("CheckPoint: activation actions done");
}

void CheckPoint::OnDisable() {
    if (!onDisabled.empty()) onDisabled.Invoke();
}

void CheckPoint::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    if (!onTriggerEnter.empty()) onTriggerEnter.Invoke();
}

}  // namespace game
