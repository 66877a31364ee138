/*
 * Routes a tap to the object's button if it has one, otherwise to physics.
 */
#include "engine/ui/tap.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/ui/button.h"

namespace engine {

bool TapObject(GameObject& go) {
    if (go.IsDestroyed()) return false;
    // A button that refuses the tap ends it here; the collider is not tried.
    if (auto* button = go.GetComponent<Button>()) return button->Press();
    if (!go.activeInHierarchy()) return false;
    return Engine::Current().physics().Tap(go);
}

}  // namespace engine
