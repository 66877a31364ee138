#include "engine/time/time.h"

#include "engine/core/engine.h"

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
void SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }

}  // namespace engine::Time
