// The names of the keys the game knows, as input reports them (`Engine::GetKey`,
// `GetKeyDown`) and as the driver writes them: letters "A".."Z", digits "0".."9",
// "Up", "Down", "Left", "Right", "Space", "Escape", "Return".
#pragma once

#include <array>
#include <string_view>

namespace engine {

inline constexpr std::array<std::string_view, 43> kKeyNames{
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Up", "Down", "Left", "Right", "Space",
    "Escape", "Return"};

constexpr bool IsKeyName(std::string_view name) {
    for (std::string_view k : kKeyNames)
        if (k == name) return true;
    return false;
}

}  // namespace engine
