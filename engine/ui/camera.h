// Camera: a view of the world. The renderer draws the world through the main
// camera: the first enabled camera tagged "MainCamera", else the first enabled
// one. Levels switch views by enabling one camera and disabling another.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {

class Camera : public Component {
    CRADLE_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units

    ~Camera() override;

    // Cameras that are enabled on active objects, in the order they became so.
    static const std::vector<Camera*>& allCameras();
    static Camera* main();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Describe(json& v) const override;
};

}  // namespace engine
