/*
 * Converts between label text and numbers with std::from_chars and std::to_chars, which ignore the
 * locale, so the decimal separator is a point on every device.
 */
#include "frontend/coin_text.h"

#include <charconv>
#include <cmath>

#include "game/state_keys.h"

namespace frontend {

namespace keys = game::keys;

bool ParseDecimal(std::string_view text, double& out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus sign, so "+5" is read as "5".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
    // Refuses trailing characters and infinities. `out` may change even then: "12abc" stores 12
    // before the result is false.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

std::string ShortestDecimal(double value) {
    char buf[400];  // room for the longest fixed form of a double
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace frontend
