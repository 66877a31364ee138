#include "frontend/wheel_countdown.h"

#include <cmath>

#include "game/state_keys.h"

namespace frontend {

float SpinCooldownRemaining(float now, float lastSpin) { return lastSpin - now + kSpinCooldownSeconds; }

std::string CooldownText(float remaining) {
    // The stored time of the last spin is outside input: keep the conversions defined.
    if (!(remaining > 0)) remaining = 0;
    if (remaining > 1e9f) remaining = 1e9f;
    const int minutes = static_cast<int>(remaining / 60);
    const int seconds = static_cast<int>(std::lround(std::fmod(remaining, 60.0f)));
    return "0:" + game::keys::Decimal(minutes) + ":" + game::keys::Decimal(seconds);
}

}  // namespace frontend
