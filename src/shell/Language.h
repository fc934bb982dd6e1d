#pragma once
// The ten languages: the index saved as "language", the menu button that picks it, the system
// language that picks it automatically and the coin caption's prefix.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pb {

struct LanguageEntry {
    int index;
    std::string_view name;        // as the device reports it ("German")
    std::string_view button;      // the menu operation ("GER")
    std::string_view coinPrefix;  // Russian has none: its number stands alone in its own label
};

inline constexpr int kRussian = 1;

std::span<const LanguageEntry> languages();
const LanguageEntry* languageAt(int index);  // null outside 0..9
// The index the device's system language picks automatically: one of the nine others; English
// and anything unknown pick nothing.
std::optional<int> automaticLanguage(std::string_view systemLanguage);
// "MUNZEN: 120"; Russian "120"; nullopt outside 0..9.
std::optional<std::string> coinCaption(int language, int coins);

}  // namespace pb
