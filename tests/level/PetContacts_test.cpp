// The pet's contact table: tags match the tag only, names the whole name, prefixes its start.
#include "level/PetContacts.h"

#include <gtest/gtest.h>

#include <string>

using namespace pb;

namespace {

// One question to the contact table: whether an object with this tag and this name counts as the
// contact.
struct ContactCase {
    const char* name;  // the case
    PetContact contact;
    const char* tag;
    const char* objectName;
    bool matches;
};

class PetContacts : public ::testing::TestWithParam<ContactCase> {};

TEST_P(PetContacts, MatchesByItsRule) {
    const ContactCase& c = GetParam();
    EXPECT_EQ(isContact(c.contact, c.tag, c.objectName), c.matches);
}

// Most contacts are asked about with a text close to the one that matches, so a rule that is too
// loose fails as surely as one that is too strict: the whole name "araneae_tenebrae" matches while
// the same name with a 2 after it does not, and "podlaha" counts as a tag but not as a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PetContacts,
    ::testing::Values(ContactCase{"FloorByTag", PetContact::Floor, "podlaha", "anything", true},
                      ContactCase{"FloorNotByName", PetContact::Floor, "Untagged", "podlaha", false},
                      ContactCase{"TagIsCaseSensitive", PetContact::Till, "pokladna", "till", false},
                      ContactCase{"NameIsWhole", PetContact::Spider, "Untagged", "araneae_tenebrae2", false},
                      ContactCase{"NameExact", PetContact::Spider, "Untagged", "araneae_tenebrae", true},
                      ContactCase{"SecondSqueakyToy", PetContact::SqueakyToy, "Untagged", "Pisk2", true},
                      ContactCase{"NoThirdSqueakyToy", PetContact::SqueakyToy, "Untagged", "Pisk3", false},
                      ContactCase{"PrefixStart", PetContact::Mouse, "Untagged", "GIANT_mouse (3)", true},
                      ContactCase{"PrefixNotInside", PetContact::Mouse, "Untagged", "a GIANT", false},
                      ContactCase{"ArmchairCouch", PetContact::Armchair, "Untagged", "couch_big", true},
                      ContactCase{"ArmchairArmoire", PetContact::Armchair, "Untagged", "armoire", true},
                      ContactCase{"ArmchairNotASofa", PetContact::Armchair, "Untagged", "sofa", false},
                      ContactCase{"PersonPrefix", PetContact::Person, "Untagged", "M_grandma", true},
                      ContactCase{"PersonNeedsTheUnderscore", PetContact::Person, "Untagged", "Mum", false},
                      ContactCase{"BalloonTagBodyName", PetContact::BalloonBody, "Balonek", "Balonek", true},
                      ContactCase{"BalloonString", PetContact::BalloonString, "Balonek", "Provazek", true},
                      ContactCase{"ThirdBoardIsABoard", PetContact::Skateboard, "skate3", "board", true},
                      ContactCase{"FirstBoardIsNotTheThird", PetContact::SkateboardThird, "skate1", "board", false},
                      ContactCase{"KnockedDown", PetContact::KnockedDown, "ObjectZem", "vase", true},
                      ContactCase{"UntaggedIsNothing", PetContact::KnockedDown, "Untagged", "ObjectZem", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each row's own text matches its contact; no text is listed twice under one contact.
TEST(PetContactTable, EveryRowMatchesItsOwnText) {
    for (const PetContactRow& r : petContacts()) {
        const std::string text(r.text);
        const bool byTag = r.match == ContactMatch::Tag;
        // Only the field the row matches on gets its text; the other gets a neutral value. A tag
        // row "podlaha" is asked as tag "podlaha" with name "x", a name row "Pisk2" as tag
        // "Untagged" with name "Pisk2", so the match cannot come from the wrong field.
        EXPECT_TRUE(isContact(r.contact, byTag ? text : "Untagged", byTag ? "x" : text)) << text;
        if (r.match == ContactMatch::NamePrefix) {
            // A prefix row must also accept a longer name, as numbered copies have: "GIANT" is
            // tried as "GIANT (1)".
            EXPECT_TRUE(isContact(r.contact, "Untagged", text + " (1)")) << text;
        }
        int same = 0;
        // The inner loop meets the row itself, so a unique row gives exactly 1. The kind of match
        // is not compared: the same text listed as both a tag and a name under one contact gives 2
        // and fails.
        for (const PetContactRow& o : petContacts()) same += o.contact == r.contact && o.text == r.text;
        EXPECT_EQ(same, 1) << text;
    }
}

}  // namespace

namespace {

// The data file gives every contact the pet checks at least one row.
TEST(PetContactTable, EveryContactHasARow) {
    // Walks the enum by number, which relies on its values running from 0 without gaps and on Pole
    // being the last; a new contact has to stand before Pole to be covered.
    for (int c = 0; c <= static_cast<int>(PetContact::Pole); ++c) {
        int rows = 0;
        for (const PetContactRow& r : petContacts()) rows += static_cast<int>(r.contact) == c;
        EXPECT_GT(rows, 0) << "contact " << c;
    }
}

}  // namespace
