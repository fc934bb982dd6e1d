#pragma once
// The level catalogue: each level's number, menu button, scene, star key, route from the menu, the
// scene a finished level moves on to, and the facts the level's own code asks about it: its kind,
// the pet's jump launch, and whether finishing it opens the next level whatever the score.
// "Vanoce_level" has a row with no number, button or key: only the chain reaches it.
//
// Level code never compares a scene name: it asks levelFacts() of the active scene.
#include <span>
#include <string_view>

namespace pb {

enum class LevelKind { House, Garden, Market, Offices, Christmas };

// A jump's launch speed: `base` + `perCharge` x the charge (0..1) the jump button built up.
struct JumpLaunch {
    float base = 2;
    float perCharge = 5.2f;
};

struct LevelEntry {
    int number;               // 1..19; 0 for the Christmas level
    std::string_view button;  // the menu operation, "a1"; "" for none
    std::string_view scene;
    std::string_view key;    // "level1"; "" for none
    bool interstitialFirst;  // the menu shows an interstitial before loading it
    std::string_view next;
    LevelKind kind = LevelKind::House;
    JumpLaunch launch{};
    bool opensNextAlways = false;  // its end opens the next level even with no stars
};

// The menu's scene: no level, and the one every "home" button returns to.
inline constexpr std::string_view kMenuScene = "menu";

std::span<const LevelEntry> levelCatalogue();
const LevelEntry* levelByNumber(int number);
const LevelEntry* levelByScene(std::string_view scene);  // exact, case-sensitive
// The scene after a finished level; "" for a scene that is not a level.
std::string_view nextLevelScene(std::string_view scene);
// What a scene's level code goes by: its catalogue row, or, for a scene outside the catalogue
// (the menu, the sample and test scenes), a house's facts with no number, key or next level.
const LevelEntry& levelFacts(std::string_view scene);
const char* levelKindName(LevelKind kind);  // "house", "garden", "market", "offices", "Christmas"

}  // namespace pb
