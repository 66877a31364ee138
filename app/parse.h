// Numbers written in driver commands: the whole word must be the number, with no
// spaces, suffixes or out-of-range values; non-finite values are refused.
#pragma once

#include <string>

namespace cradle {

bool ParseInt(const std::string& text, int& out);        // 32-bit, decimal
bool ParseDouble(const std::string& text, double& out);
bool ParseFloat(const std::string& text, float& out);    // within float's range

}  // namespace cradle
