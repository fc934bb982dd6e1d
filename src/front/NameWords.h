#pragma once
// Asset names pick looks by the words in them ("Crate_Clack" sounds like a crash, "round_dot" is
// drawn as a disc): whether any of the words is in a name, ignoring case.
#include <initializer_list>
#include <string_view>

namespace pb::front {

bool nameHas(std::string_view name, std::string_view word);
bool nameHasAny(std::string_view name, std::initializer_list<const char*> words);

}  // namespace pb::front
