#pragma once
// Saved state: the name of every key the game keeps in the preference store, the indexed-key
// rule, and the few rules over several keys (first-run initialisation, the rotating "ad" counter,
// the level keys at level end, coin updates). There is no wrapper over the store: components read
// and write these keys by name, through Engine::prefs(), at the moment they need them.
//
// The names, types and value meanings are the persistent format of every store written so far;
// never rename a key or change its type.
#include <string>
#include <string_view>

namespace pb {

class PrefStore;

namespace keys {

// Play mode, language and currency.
inline constexpr std::string_view coins = "coins";                // int, never clamped
inline constexpr std::string_view single = "single";              // int: 1 single-player level, 0 online room
inline constexpr std::string_view language = "language";          // int 0-9
inline constexpr std::string_view languageOkno = "languageOkno";  // int: 1 until a language is applied
inline constexpr std::string_view dataOkno = "dataOkno";          // int: 1 once the consent window was shown
// int: the player's answer in the consent window: absent/0 not answered, 1 agreed, 2 declined.
// Connectivity logging runs only while it holds 1.
inline constexpr std::string_view dataConsent = "dataConsent";
inline constexpr int kConsentAgreed = 1, kConsentDeclined = 2;

// Pet appearance. The selection keys hold the worn index; the same names are the prefixes of the
// ownership keys (indexed(cepice, 5) is "cepice5"). Coat ownership keys are the bare index.
inline constexpr std::string_view skin = "skin";          // coat 0-8
inline constexpr std::string_view cepice = "cepice";      // hat 0-17
inline constexpr std::string_view brejle = "brejle";      // glasses 0-33
inline constexpr std::string_view flags = "flags";        // flag 0-27
inline constexpr std::string_view collar = "collar";      // collar 0-25, 0 none
inline constexpr std::string_view pendant = "pendant";    // pendant 0-16
inline constexpr std::string_view domecek = "domecek";    // written at first run, read by nothing
inline constexpr std::string_view typKocky = "typKocky";  // pet kind; nothing writes it
inline constexpr std::string_view clothes = "clothes";    // outfit of the second pet kind

// Levels: indexed(level, n) for n = 1..19 holds the best stars 0-3, or 4, the first-run mark of
// levels 2-7 not yet opened.
inline constexpr std::string_view level = "level";

// Settings and device facts.
inline constexpr std::string_view SetQualityLevel = "SetQualityLevel";  // float 0, 0.25 .. 1
inline constexpr std::string_view SetSound = "SetSound";                // float 0-1
inline constexpr std::string_view SetMusic = "SetMusic";                // float 0-1
inline constexpr std::string_view ram = "ram";                          // int, megabytes

// Ads, rating and promotion bookkeeping.
inline constexpr std::string_view ad = "ad";  // int 0, 1, 2, 0 ...; also the first-run marker
inline constexpr std::string_view showToast = "showToast";
inline constexpr std::string_view remindValue = "remindValue";
inline constexpr std::string_view RemoveAds = "RemoveAds";
inline constexpr std::string_view removeads = "removeads";
inline constexpr std::string_view FirstStart1 = "FirstStart1";
inline constexpr std::string_view First = "First";  // legacy, deleted by the promotion reset
inline constexpr std::string_view poutac = "poutac";
inline constexpr std::string_view index = "index";
inline constexpr std::string_view indexNahoda = "indexNahoda";
inline constexpr std::string_view vypnout = "vypnout";  // prefix: indexed(vypnout, k) per banner

// Online names: two separate keys that differ only in case.
inline constexpr std::string_view PlayerName = "PlayerName";
inline constexpr std::string_view playerName = "playerName";

}  // namespace keys

// Catalogue sizes the ownership keys cover.
inline constexpr int kCoats = 9;         // "0".."8"
inline constexpr int kHatKeys = 18;      // "cepice0".."cepice17"
inline constexpr int kGlassesKeys = 35;  // "brejle0".."brejle34"
inline constexpr int kFlagKeys = 28;     // "flags0".."flags27"
inline constexpr int kCollarKeys = 27;   // "collar0".."collar26"
inline constexpr int kPendantKeys = 17;  // "pendant0".."pendant16"
inline constexpr int kPetHouseKeys = 5;  // "domecek0".."domecek4"
inline constexpr int kLevels = 19;       // "level1".."level19"
inline constexpr int kUnopenedMark = 4;  // level value of a house not opened yet

// The indexed-key rule: the prefix followed by the index in plain decimal ("cepice", 5: "cepice5").
std::string indexed(std::string_view prefix, int index);
// Coat ownership keys are the bare decimal index ("2" .. "8").
std::string coatOwnedKey(int coat);
// "level" + n.
std::string levelKey(int number);

// Runs the first-run blocks whose marker key is absent, in order; each present marker skips its
// block, so a store written by an older version gets exactly the blocks it lacks. The menu calls
// this at every start, before reading any setting.
void initialiseSavedState(PrefStore& prefs);

// Advances "ad": 0, 1, 2, 0 ... Returns the value written.
int advanceAdCounter(PrefStore& prefs);

// Adds `amount` (negative to spend) to "coins" in one read-modify-write; returns the new balance.
int addCoins(PrefStore& prefs, int amount);

// The level number (1-19) of a scene, 0 for a scene without a level key ("Vanoce_level", the menu).
int levelNumberOfScene(std::string_view scene);

// The level-key rule at level end for one star count `stars` (0-3): the finished level keeps its
// best stars, and levels 1-6 open their successor. A scene without a level key writes nothing.
void applyLevelKeys(PrefStore& prefs, std::string_view scene, int stars);

}  // namespace pb
