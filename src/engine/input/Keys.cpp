/*
 * Maps keys to names and back through one table indexed by the key's number, so both directions
 * agree. A name lookup scans the table and folds ASCII case only.
 */
#include "engine/input/Keys.h"

#include <array>

namespace pb {

namespace {

// The order must follow Key's enumerators, since the index is the key: "0" at index 26 is
// Key::Num0. A forgotten entry would still compile, shifting later names and leaving an empty one
// at the end.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "A",      "B",     "C",         "D",         "E",          "F",        "G",         "H",       "I",        "J",
    "K",      "L",     "M",         "N",         "O",          "P",        "Q",         "R",       "S",        "T",
    "U",      "V",     "W",         "X",         "Y",          "Z",        "0",         "1",       "2",        "3",
    "4",      "5",     "6",         "7",         "8",          "9",        "F1",        "F2",      "F3",       "F4",
    "F5",     "F6",    "F7",        "F8",        "F9",         "F10",      "F11",       "F12",     "Space",    "Enter",
    "Escape", "Tab",   "Backspace", "Delete",    "Insert",     "Home",     "End",       "PageUp",  "PageDown", "Up",
    "Down",   "Left",  "Right",     "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt", "Minus",
    "Equals", "Comma", "Period",    "Slash",
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (sameName(kNames[i], name)) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view keyName(Key k) {
    // Key::Count, and any value cast from beyond the table, gets "?" instead of reading past its
    // end.
    size_t i = static_cast<size_t>(k);
    return i < kNames.size() ? kNames[i] : std::string_view("?");
}

}  // namespace pb
