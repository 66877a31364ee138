// Coin payments and the numbers that coin labels show, shared by the menu's
// screens (menu, calendar, wheel).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace frontend {

// Adds to the stored coin balance without leaving the 32-bit range; the new balance.
int AddCoins(int64_t amount);
// A label's whole text as a decimal number (surrounding blanks allowed).
bool ParseDecimal(std::string_view text, double& out);
// The shortest plain decimal text that reads back as `value` (100, 12.5, ...).
std::string ShortestDecimal(double value);

}  // namespace frontend
