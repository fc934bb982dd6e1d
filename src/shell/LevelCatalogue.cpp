/*
 * Holds a constant table of level scenes and searches it row by row, by number or by scene name.
 * The next scene and the level facts both come from the search by scene; they differ in what a
 * miss gives, an empty name or a stand-alone default row.
 */
#include "shell/LevelCatalogue.h"

#include <array>

namespace pb {

namespace {

using enum LevelKind;

// A full charge launches at 1 + 5 = 6 here, against 2 + 5.2 = 7.2 by default.
constexpr JumpLaunch kMarketLaunch{1, 5};  // the market's shelves stand close: lower jumps

// The next scene does not follow the numbers: dum1 leads to dum1MPZahrada, then dum2, and market
// closes that loop back to dum1. The _dum rows form a second chain, which passes through
// Vanoce_level and joins the first at dum1. Columns left out take the defaults of LevelEntry.
constexpr std::array<LevelEntry, 20> kLevels{{
    {1, "a1", "dum1", "level1", true, "dum1MPZahrada", House, {}, true},
    {2, "a2", "dum2", "level2", false, "dum3"},
    {3, "a3", "dum3", "level3", false, "dum4"},
    {4, "a4", "dum4", "level4", false, "kancelare"},
    {5, "a5", "dum5", "level5", false, "dum6"},
    {6, "a6", "dum6", "level6", false, "dum7"},
    {7, "a7", "dum7", "level7", false, "market"},
    {8, "a8", "dum1MPZahrada", "level8", true, "dum2", Garden},
    {9, "a9", "market", "level9", true, "dum1", Market, kMarketLaunch},
    {10, "a10", "kancelare", "level10", false, "dum5", Offices},
    {11, "a11", "_dum1", "level11", false, "_dum2"},
    {12, "a12", "_dum2", "level12", false, "_dum3"},
    {13, "a13", "_dum3", "level13", false, "_dum4"},
    {14, "a14", "_dum4", "level14", false, "_dum5"},
    {15, "a15", "_dum5", "level15", false, "_dum6"},
    {16, "a16", "_dum6", "level16", false, "_dum7"},
    {17, "a17", "_dum7", "level17", false, "_dum8"},
    {18, "a18", "_dum8", "level18", false, "_dum9"},
    {19, "a19", "_dum9", "level19", false, "Vanoce_level"},
    {0, "", "Vanoce_level", "", false, "dum1", Christmas},
}};

// Has static storage because levelFacts returns a reference to it.
constexpr LevelEntry kOutside{0, "", "", "", false, ""};

}  // namespace

std::span<const LevelEntry> levelCatalogue() { return kLevels; }

const LevelEntry* levelByNumber(int number) {
    // Keeps 0 from matching the Vanoce_level row, which carries that number.
    if (number < 1) return nullptr;
    for (const LevelEntry& e : kLevels)
        if (e.number == number) return &e;
    return nullptr;
}

const LevelEntry* levelByScene(std::string_view scene) {
    for (const LevelEntry& e : kLevels)
        if (e.scene == scene) return &e;
    return nullptr;
}

std::string_view nextLevelScene(std::string_view scene) {
    const LevelEntry* e = levelByScene(scene);
    return e ? e->next : std::string_view();
}

const LevelEntry& levelFacts(std::string_view scene) {
    const LevelEntry* e = levelByScene(scene);
    return e ? *e : kOutside;
}

const char* levelKindName(LevelKind kind) {
    switch (kind) {
        case House: return "house";
        case Garden: return "garden";
        case Market: return "market";
        case Offices: return "offices";
        case Christmas: return "Christmas";
    }
    // Reached only by a value that is none of the enumerators.
    return "house";
}

}  // namespace pb
