#pragma once
// Keys by name. The set: letters "A".."Z", digits "0".."9", "F1".."F12", "Space", "Enter",
// "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown", "Up",
// "Down", "Left", "Right", "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt",
// "RightAlt", "Minus", "Equals", "Comma", "Period", "Slash". Names match case-insensitively.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pb {

enum class Key : uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Enter, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    Up, Down, Left, Right,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Minus, Equals, Comma, Period, Slash,
    Count
};

inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);

std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key k);

}  // namespace pb
