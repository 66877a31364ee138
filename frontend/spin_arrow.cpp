/*
 * Turns a wheel segment's name into a payout: a trigger contact while armed disarms the pointer,
 * parses the name and passes the number to the live wheel's SpinWheelCheck. Bad names and a
 * missing wheel are logged and pay nothing.
 */
#include "frontend/spin_arrow.h"

#include <charconv>
#include <string>
#include <system_error>

#include "engine/physics/collider_2d.h"
#include "engine/platform/log.h"
#include "frontend/spin_wheel.h"

namespace frontend {

CRADLE_REGISTER(SpinArrow)

void SpinArrow::reflect(engine::Reflection<SpinArrow>& r) { r.field("isSpin", &SpinArrow::isSpin); }

// The first segment after arming wins; the rest are ignored until the next spin.
void SpinArrow::OnTriggerStay2D(engine::Collider2D& other) {
    if (!isSpin) return;
    isSpin = false;
    const std::string& name = other.name();
    int prize = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), prize);
    // The whole name must parse: "50" gives 50, while "50x" stops before the end and is refused.
    if (name.empty() || ec != std::errc() || end != name.data() + name.size()) {
        engine::LogError("SpinArrow: segment \"" + name + "\" is not named by a whole number of coins; no prize");
        return;
    }
    SpinWheel* wheel = SpinWheel::instance.Live();
    if (!wheel) {
        engine::LogError("SpinArrow: no SpinWheel in the scene; prize " + name + " not paid");
        return;
    }
    wheel->SpinWheelCheck(prize);
}

}  // namespace frontend
