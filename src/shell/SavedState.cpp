/*
 * Seeds a preference store at first run and applies the rules that span several keys: the rotating
 * counter, the coin balance and the level results. No state is held outside the store passed in.
 * The first-run pass has to come before the level rule is used, because a successor opens only if
 * the first block has left its mark there.
 */
#include "shell/SavedState.h"

#include "engine/prefs/PrefStore.h"
#include "shell/LevelCatalogue.h"

namespace pb {

std::string indexed(std::string_view prefix, int index) {
    std::string key(prefix);
    key += std::to_string(index);
    return key;
}

std::string coatOwnedKey(int coat) { return std::to_string(coat); }

std::string levelKey(int number) { return indexed(keys::level, number); }

namespace {

// Both ends are inclusive, so callers with a key count pass the count minus one.
void writeRange(PrefStore& prefs, std::string_view prefix, int first, int last, int value) {
    for (int i = first; i <= last; ++i) prefs.setInt(indexed(prefix, i), value);
}

// Each block writes all of its keys whenever its marker is absent, present or not.
void firstRunBlock1(PrefStore& prefs) {
    prefs.setInt(keys::ad, 0);
    prefs.setInt(keys::skin, 0);
    prefs.setInt(keys::showToast, 0);
    prefs.setInt(keys::remindValue, 0);
    prefs.setFloat(keys::SetQualityLevel, 0.0f);
    prefs.setFloat(keys::SetSound, 1.0f);
    prefs.setFloat(keys::SetMusic, 0.8f);
    prefs.setInt(keys::poutac, 0);
    // Coats 0 and 1 get no ownership key here.
    for (int coat = 2; coat <= 8; ++coat) prefs.setInt(coatOwnedKey(coat), 0);
    writeRange(prefs, keys::domecek, 0, kPetHouseKeys - 1, 0);
    prefs.setInt(keys::cepice, 0);
    writeRange(prefs, keys::cepice, 2, kHatKeys - 1, 0);  // "cepice1" is not written
    prefs.setInt(levelKey(1), 0);
    writeRange(prefs, keys::level, 2, 7, kUnopenedMark);
}

void firstRunBlock2(PrefStore& prefs) {
    prefs.setInt(keys::language, 0);
    prefs.setInt(keys::languageOkno, 1);
    prefs.setInt(keys::single, 0);
    prefs.setInt(keys::cepice, 0);
    prefs.setInt(keys::domecek, 0);
    // Level 8 starts at 0, not at the unopened mark, because applyLevelKeys opens successors only
    // up to level 7.
    prefs.setInt(levelKey(8), 0);
}

void firstRunBlock3(PrefStore& prefs) {
    prefs.setInt(levelKey(9), 0);
    // The bare name is the worn selection and also this block's marker; the numbered keys record
    // ownership.
    prefs.setInt(keys::brejle, 0);
    writeRange(prefs, keys::brejle, 0, kGlassesKeys - 1, 0);
    prefs.setInt(keys::flags, 0);
    writeRange(prefs, keys::flags, 0, kFlagKeys - 1, 0);
    prefs.setInt(keys::collar, 0);
    writeRange(prefs, keys::collar, 0, kCollarKeys - 1, 0);
    prefs.setInt(keys::pendant, 0);
    writeRange(prefs, keys::pendant, 0, kPendantKeys - 1, 0);
}

void firstRunBlock4(PrefStore& prefs) { writeRange(prefs, keys::level, 10, kLevels, 0); }

void firstRunBlock5(PrefStore& prefs) { prefs.setInt(keys::dataOkno, 0); }

}  // namespace

void initialiseSavedState(PrefStore& prefs) {
    // Markers are tested one by one: an earlier block may write a later block's marker.
    if (!prefs.hasKey(keys::ad)) firstRunBlock1(prefs);
    if (!prefs.hasKey(keys::language)) firstRunBlock2(prefs);
    if (!prefs.hasKey(keys::brejle)) firstRunBlock3(prefs);
    if (!prefs.hasKey(levelKey(10))) firstRunBlock4(prefs);
    if (!prefs.hasKey(keys::dataOkno)) firstRunBlock5(prefs);
}

int advanceAdCounter(PrefStore& prefs) {
    int next = prefs.getInt(keys::ad) + 1;
    // A stored 2 becomes 3 and returns to 0, as does a larger stored value.
    if (next > 2) next = 0;
    prefs.setInt(keys::ad, next);
    return next;
}

int addCoins(PrefStore& prefs, int amount) {
    // Wraps like the stored 32-bit value instead of overflowing.
    int32_t balance =
        static_cast<int32_t>(static_cast<uint32_t>(prefs.getInt(keys::coins)) + static_cast<uint32_t>(amount));
    // No floor applies: spending 30 from a balance of 10 stores -20.
    prefs.setInt(keys::coins, balance);
    return balance;
}

int levelNumberOfScene(std::string_view scene) {
    const LevelEntry* l = levelByScene(scene);
    return l ? l->number : 0;
}

void applyLevelKeys(PrefStore& prefs, std::string_view scene, int stars) {
    int number = levelNumberOfScene(scene);
    if (number == 0) return;
    std::string key = levelKey(number);
    // A house reached while still locked holds the first-run mark, which is no result to keep.
    int stored = prefs.getInt(key);
    if (stored == kUnopenedMark) stored = 0;
    // Equality has to count: with the mark read as 0 and a finish of 0 stars, a strict comparison
    // would leave the 4 in place.
    if (stars >= stored) prefs.setInt(key, stars);
    if (number <= 6) {
        std::string next = levelKey(number + 1);
        // Testing for the mark keeps a successor's earned stars from being reset when an earlier
        // level is replayed.
        if (prefs.getInt(next) == kUnopenedMark) prefs.setInt(next, 0);
    }
}

}  // namespace pb
