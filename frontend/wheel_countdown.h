// The lucky wheel's cooldown: a spin comes back one hour after the time of day of
// the last spin. The menu's wheel label and the wheel panel both show the time
// left with the same text, "0:" + whole minutes + ":" + seconds.
#pragma once

#include <string>

namespace frontend {

constexpr float kSpinCooldownSeconds = 3600;

// Seconds of the cooldown still to run at time of day `now`, for a last spin at
// time of day `lastSpin` (both in seconds since local midnight). Zero or less: over.
float SpinCooldownRemaining(float now, float lastSpin);

// "0:" + the whole minutes of `remaining` (fraction dropped) + ":" + the rest of the
// minute rounded to the nearest second (halves away from zero), neither with a
// leading zero: 2800 reads "0:46:40", 1800 reads "0:30:0". A rest of 59.5 s or more
// rounds up to "60" within its minute, as the rule has it. Negative or not a number
// reads as 0.
std::string CooldownText(float remaining);

}  // namespace frontend
