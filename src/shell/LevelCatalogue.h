#pragma once
// The level catalogue: each level's number, menu button, scene, star key, route from the menu and
// the scene a finished level moves on to. "Vanoce_level" has a row with no number, button or key:
// only the chain reaches it.
#include <span>
#include <string_view>

namespace pb {

struct LevelEntry {
    int number;               // 1..19; 0 for the Christmas level
    std::string_view button;  // the menu operation, "a1"; "" for none
    std::string_view scene;
    std::string_view key;    // "level1"; "" for none
    bool interstitialFirst;  // the menu shows an interstitial before loading it
    std::string_view next;
};

std::span<const LevelEntry> levelCatalogue();
const LevelEntry* levelByNumber(int number);
const LevelEntry* levelByScene(std::string_view scene);  // exact, case-sensitive
// The scene after a finished level; "" for a scene that is not a level.
std::string_view nextLevelScene(std::string_view scene);

}  // namespace pb
