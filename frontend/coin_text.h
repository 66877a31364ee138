// The numbers that coin labels show, shared by the menu's screens (menu,
// calendar, wheel); payments go through game::keys::Add.
#pragma once

#include <string>
#include <string_view>

namespace frontend {

// A label's whole text as a decimal number (surrounding blanks allowed).
bool ParseDecimal(std::string_view text, double& out);
// The shortest plain decimal text that reads back as `value` (100, 12.5, ...).
std::string ShortestDecimal(double value);

}  // namespace frontend
