/*
 * Keeps one process-wide list of enabled cameras and picks the main one from it at each call.
 * Cameras join in OnEnable and leave in OnDisable, OnDestroy or the destructor, so no pointer
 * outlives its camera. A camera switched off and on again moves to the back, which can change
 * which one is main.
 */
#include "engine/ui/camera.h"

#include <algorithm>

namespace engine {

CRADLE_REGISTER(Camera)

namespace {
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

void Camera::reflect(Reflection<Camera>& r) {
    r.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .op("SetEnabled", &Component::SetEnabled);
}

// Erasing a camera that has already left the list does nothing.
Camera::~Camera() { std::erase(Enabled(), this); }

const std::vector<Camera*>& Camera::allCameras() { return Enabled(); }

Camera* Camera::main() {
    const auto& all = Enabled();
    for (Camera* c : all)
        if (c->CompareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

void Camera::OnEnable() {
    auto& all = Enabled();
    // The search keeps a repeated OnEnable from listing the camera twice.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void Camera::OnDisable() { std::erase(Enabled(), this); }

void Camera::OnDestroy() { std::erase(Enabled(), this); }

void Camera::Describe(json& v) const { v["enabled"] = enabled(); }

}  // namespace engine
