#pragma once
// What the pet's contacts match: every tag, name and name prefix the level's objects carry for
// the pet, in one table. The table is data/pet_contacts.json, built in when the build is
// configured; the events code asks it here, and the level tools read the file itself.
// Matches are exact and case-sensitive; a prefix matches the start of the object's name.
#include <span>
#include <string_view>

namespace pb {

class GameObject;

enum class PetContact {
    Floor,              // a floor: trampoline mode off, the landing pose
    CarouselScoring,    // the carousel's scoring volume: +2..14 for 180 s
    SqueakyToy,         // +7..19
    WaterCooler,        // the water cooler's action (single play)
    Slide,              // a slide ride
    Printer,            // the printer's scratch (single play)
    Spider,             // a bite at the spider (single play)
    Carousel,           // the carousel ride
    Meal,               // food, counted once
    Chicken,            // secret food
    Carpet,             // the carpet's scratch (single play)
    Till,               // the cash register's action (single play)
    Mouse,              // a mouse caught
    Armchair,           // the armchair's scratch (every mode)
    Person,             // a person's sound, then a 5 s cooldown
    Balloon,            // a balloon's parts: the balloon and its string
    BalloonBody,        // of a balloon: it pops
    BalloonString,      // of a balloon: it flies away
    Ride,               // a carousel ride counted
    Trampoline,         // bounce mode for 4 s
    CountedTrampoline,  // of a trampoline: the one that counts, once
    Skateboard,         // a skateboard offered (all three tags leave it)
    SkateboardThird,    // of the skateboards: offered only while the pet rides none
    KnockedDown,        // (collision) a loose object knocked down
    TrashCan,           // (collision) a trash can knocked, while its quest is open
    Pole,               // (collision) a pole knocked, while its quest is open; the last
};

enum class ContactMatch { Tag, Name, NamePrefix };

struct PetContactRow {
    PetContact contact;
    ContactMatch match;
    std::string_view text;
};

// Every row, in the order the pet checks its contacts; a contact may have several rows.
std::span<const PetContactRow> petContacts();
// Whether an object with this tag and this name is the contact.
bool isContact(PetContact c, std::string_view tag, std::string_view name);
bool isContact(PetContact c, const GameObject& obj);

}  // namespace pb
