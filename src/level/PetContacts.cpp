#include "level/PetContacts.h"

#include "engine/core/GameObject.h"

#include <array>

namespace pb {

namespace {

using enum PetContact;
using enum ContactMatch;

constexpr std::array<PetContactRow, 32> kRows{{
    {Floor, Tag, "podlaha"},
    {CarouselScoring, Name, "kolotoc_karusol"},
    {SqueakyToy, Name, "Pisk1"},
    {SqueakyToy, Name, "Pisk2"},
    {WaterCooler, Name, "mesh_cooler_01"},
    {Slide, Tag, "Skluzavka"},
    {Printer, NamePrefix, "PREF_office_printer_02"},
    {Spider, Name, "araneae_tenebrae"},
    {Carousel, Tag, "karusel"},
    {Meal, Tag, "meal"},
    {Chicken, Tag, "chicken"},
    {Carpet, NamePrefix, "carpet"},
    {Till, Tag, "Pokladna"},
    {Mouse, NamePrefix, "GIANT"},
    {Armchair, NamePrefix, "arm"},
    {Armchair, NamePrefix, "couch"},
    {Armchair, NamePrefix, "chair"},
    {Armchair, NamePrefix, "PREF_chair_03"},
    {Person, NamePrefix, "M_"},
    {Balloon, Tag, "Balonek"},
    {BalloonBody, Name, "Balonek"},
    {BalloonString, Name, "Provazek"},
    {Ride, Tag, "Kolotoc"},
    {Trampoline, Tag, "Trampolina"},
    {CountedTrampoline, Name, "Arch27_066_21"},
    {Skateboard, Tag, "skate1"},
    {Skateboard, Tag, "skate2"},
    {Skateboard, Tag, "skate3"},
    {SkateboardThird, Tag, "skate3"},
    {KnockedDown, Tag, "ObjectZem"},
    {TrashCan, Tag, "trashCan"},
    {Pole, Tag, "tyce"},
}};

bool rowMatches(const PetContactRow& r, std::string_view tag, std::string_view name) {
    switch (r.match) {
        case Tag: return tag == r.text;
        case Name: return name == r.text;
        case NamePrefix: return name.starts_with(r.text);
    }
    return false;
}

}  // namespace

std::span<const PetContactRow> petContacts() { return kRows; }

bool isContact(PetContact c, std::string_view tag, std::string_view name) {
    for (const PetContactRow& r : kRows)
        if (r.contact == c && rowMatches(r, tag, name)) return true;
    return false;
}

bool isContact(PetContact c, const GameObject& obj) { return isContact(c, obj.tag(), obj.name()); }

}  // namespace pb
