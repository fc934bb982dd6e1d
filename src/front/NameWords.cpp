/*
 * Case-insensitive substring tests: one scans a name for a word, the other stops at the first word
 * found.
 */
#include "front/NameWords.h"

#include <algorithm>
#include <cctype>

namespace pb::front {

bool nameHas(std::string_view name, std::string_view word) {
    auto it = std::search(name.begin(), name.end(), word.begin(), word.end(), [](char a, char b) {
        // tolower takes unsigned char values; a negative char would be undefined.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != name.end();
}

bool nameHasAny(std::string_view name, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return nameHas(name, w); });
}

}  // namespace pb::front
