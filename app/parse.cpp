/*
 * Turns a word into a number in two steps: a check of its characters, then the C library's
 * conversion, which must use up the whole word. The output is written only on success.
 */
#include "app/parse.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace cradle {

namespace {

bool Clean(const std::string& text) {
    // strtol and strtod skip leading spaces and take "0x"; a driver number is plainer.
    if (text.empty()) return false;
    const char c = text[0];
    if (!(c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9'))) return false;
    return text.find_first_of("xXpP") == std::string::npos;
}

}  // namespace

bool ParseInt(const std::string& text, int& out) {
    if (!Clean(text)) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // A lone "-" passes Clean but converts nothing, so end still points at it. The range test
    // catches 2147483648, which fits a long long but not an int.
    if (*end || errno || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseDouble(const std::string& text, double& out) {
    if (!Clean(text)) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseFloat(const std::string& text, float& out) {
    double v = 0;
    // 1e39 is finite as a double but too large for a float.
    if (!ParseDouble(text, v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(v);
    return true;
}

}  // namespace cradle
