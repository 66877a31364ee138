// Read-only access to the current engine's time, and the time scale.
#pragma once

#include <cstdint>

namespace engine::Time {

float deltaTime();           // scaled seconds of this frame
float unscaledDeltaTime();   // real seconds of this frame
float time();                // scaled seconds since start
float unscaledTime();        // real seconds since start
float realtimeSinceStartup();
float fixedDeltaTime();
uint64_t frameCount();
float timeScale();
void SetTimeScale(float scale);

}  // namespace engine::Time
