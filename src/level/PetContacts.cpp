/*
 * Scans one constant table, built from the included rows, from first to last. Both lookups end in
 * the same scan, so a contact holds as soon as one of its rows fits the object's tag or name.
 */
#include "level/PetContacts.h"

#include "engine/core/GameObject.h"

#include <iterator>

namespace pb {

namespace {

using enum ContactMatch;

constexpr PetContactRow kRows[] = {
#include "level/PetContactRows.inc"
};

bool rowMatches(const PetContactRow& r, std::string_view tag, std::string_view name) {
    switch (r.match) {
        case Tag: return tag == r.text;
        case Name: return name == r.text;
        case NamePrefix: return name.starts_with(r.text);
    }
    // Reached only with a value outside the three enumerators, which then matches nothing.
    return false;
}

}  // namespace

std::span<const PetContactRow> petContacts() { return {std::begin(kRows), std::end(kRows)}; }

bool isContact(PetContact c, std::string_view tag, std::string_view name) {
    for (const PetContactRow& r : kRows)
        if (r.contact == c && rowMatches(r, tag, name)) return true;
    return false;
}

bool isContact(PetContact c, const GameObject& obj) { return isContact(c, obj.tag(), obj.name()); }

}  // namespace pb
