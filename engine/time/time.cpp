#include "engine/time/time.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace engine::Time {

namespace {
TimeState& T() { return Engine::Current().time(); }
}  // namespace

float deltaTime() { return static_cast<float>(T().deltaTime); }
float unscaledDeltaTime() { return static_cast<float>(T().unscaledDeltaTime); }
float time() { return static_cast<float>(T().time); }
float unscaledTime() { return static_cast<float>(T().unscaledTime); }
float realtimeSinceStartup() { return static_cast<float>(T().unscaledTime); }
float fixedDeltaTime() { return static_cast<float>(T().fixedDeltaTime); }
uint64_t frameCount() { return T().frameCount; }
float timeScale() { return T().timeScale; }
// A negative scale stops time as 0 does. NaN or infinity would make every timer
// and the physics steps of a frame endless: such a scale is refused.
void SetTimeScale(float scale) {
    if (!std::isfinite(scale)) {
        LogError("Time: the time scale cannot be " + std::to_string(scale) + "; it stays " +
                 std::to_string(T().timeScale));
        return;
    }
    T().timeScale = scale < 0 ? 0 : scale;
}

}  // namespace engine::Time
