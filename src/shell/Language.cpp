/*
 * Holds a constant table of languages, looks rows up by index or by system name, and builds the
 * coin caption from the row found. The span and pointers handed out refer to static storage, so
 * they stay valid.
 */
#include "shell/Language.h"

#include <array>

namespace pb {

namespace {

// A row's position must equal its index field: languageAt looks up by position, while
// automaticLanguage returns the field.
constexpr std::array<LanguageEntry, 10> kLanguages{{
    {0, "English", "USA", "COINS: "},
    {1, "Russian", "Ru", ""},
    {2, "Portuguese", "BRA", "MOEDAS: "},
    {3, "Spanish", "ESP", "MONEDAS: "},
    {4, "Turkish", "TUR", "PARALAR: "},
    {5, "Polish", "POL", "MONETY: "},
    {6, "Italian", "ITA", "MONETE: "},
    {7, "German", "GER", "MUNZEN: "},
    {8, "Indonesian", "IND", "KOIN: "},
    {9, "French", "FRA", "PIECES DE MONNAIE: "},
}};

}  // namespace

std::span<const LanguageEntry> languages() { return kLanguages; }

const LanguageEntry* languageAt(int index) {
    return index >= 0 && index < static_cast<int>(kLanguages.size()) ? &kLanguages[static_cast<size_t>(index)]
                                                                     : nullptr;
}

std::optional<int> automaticLanguage(std::string_view systemLanguage) {
    // Names must match exactly, so "German" gives 7 but "german" gives nullopt.
    for (const LanguageEntry& l : kLanguages)
        if (l.index != 0 && l.name == systemLanguage) return l.index;
    return std::nullopt;
}

std::optional<std::string> coinCaption(int language, int coins) {
    const LanguageEntry* l = languageAt(language);
    if (!l) return std::nullopt;
    return std::string(l->coinPrefix) + std::to_string(coins);
}

}  // namespace pb
