// Environment: a scene's light and air, read by the renderer. The sun is a
// directional light (its direction points from the ground towards the sun);
// the ambient light is the sky's colour on faces turned up, the ground's on
// faces turned down, blended between; fog fades the world towards its colour
// from `fogStart` to `fogEnd` (distances from the camera) when `fog` is on.
// Colours are as a designer picks them (not linear). A scene without one is lit
// by the defaults here: a white sun from above and behind, white ambient, no fog.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Environment : public Component {
    CRADLE_COMPONENT(Environment)
public:
    Vec3 sunDirection{0.35f, 1.0f, -0.55f};  // towards the sun; need not be unit length
    Color sunColor{1, 1, 1, 1};
    float sunIntensity = 0.55f;
    Color skyColor{1, 1, 1, 1};
    Color groundColor{1, 1, 1, 1};
    float ambientIntensity = 0.45f;
    bool fog = false;
    float fogStart = 30;
    float fogEnd = 120;
    Color fogColor{0.75f, 0.85f, 0.95f, 1};

    ~Environment() override;

    // The first of the enabled ones on active objects (in the order they became so), else null.
    static const Environment* Current();
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Describe(json& v) const override;
};

}  // namespace engine
