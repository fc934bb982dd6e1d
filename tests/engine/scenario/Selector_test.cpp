/*
 * Builds a small tree of zoo objects and looks them up with selector strings, comparing the first
 * match and the number of active ones. Parsing a selector refuses bad syntax; searching is a
 * separate step against an engine, so the answer reflects the tree at the time of the call. Paths
 * reach inactive objects, while a lone name or glob finds active ones. The glob matcher is also
 * tested by itself.
 */
#include "engine/scenario/Selector.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/scenario/ScriptError.h"

#include <gtest/gtest.h>

#include <string>

using pb::scenario::globMatch;
using pb::scenario::ScriptError;
using pb::scenario::Selector;

namespace {

// Gives the type: selectors something to find; it sits on the second Cage and on Catfish.
class RnTestMarker : public pb::Component {
    PB_COMPONENT(RnTestMarker)
};
PB_REGISTER(RnTestMarker);

// Zoo (tag Area)                  Cat (tag Pet)
//   Cage  (tag Pet)               Cat (inactive)
//   Cage  [RnTestMarker]          Catfish [RnTestMarker]
//     Bird                        Pen (inactive)
//   Pen (inactive)                  Lamb
//     Lamb
class SelectorTest : public ::testing::Test {
protected:
    SelectorTest() {
        // Creation order matters, since matches come back in that order and #2 counts along it.
        // The active objects are Zoo, both Cages, Bird, the first Cat and Catfish, the six that
        // name:* must count.
        auto* zoo = engine.createObject("Zoo");
        zoo->setTag("Area");
        auto* cage1 = engine.createObject("Cage", zoo);
        cage1->setTag("Pet");
        auto* cage2 = engine.createObject("Cage", zoo);
        cage2->addComponent<RnTestMarker>();
        engine.createObject("Bird", cage2);
        auto* pen = engine.createObject("Pen", zoo);
        engine.createObject("Lamb", pen);
        engine.createObject("Cat")->setTag("Pet");
        engine.createObject("Cat")->setActive(false);
        engine.createObject("Catfish")->addComponent<RnTestMarker>();
        auto* pen2 = engine.createObject("Pen");
        engine.createObject("Lamb", pen2);
        pen->setActive(false);
        pen2->setActive(false);
    }

    // The first match as "path", or "-" when there is none.
    std::string first(const std::string& selector) {
        // Both Cages have the same path, so this string can't tell which was found; Bird, a child
        // of the second alone, can.
        auto* g = Selector::parse(selector).first(engine);
        return g ? g->path() + (g->activeInHierarchy() ? "" : " (inactive)") : "-";
    }

    pb::Engine engine{pb::EngineConfig{"", 1, true}};
};

TEST_F(SelectorTest, FindsObjectsByEachForm) {
    const struct {
        const char* selector;
        const char* first;
        int activeCount;
    } cases[] = {
        // paths walk inactive objects too
        {"/Zoo", "/Zoo", 1},
        {"/Zoo/Cage", "/Zoo/Cage", 2},
        {"/Zoo/Cage#2/Bird", "/Zoo/Cage/Bird", 1},
        {"/Zoo/Pen/Lamb", "/Zoo/Pen/Lamb (inactive)", 0},
        {"/Zoo/Pen/Lamb/..", "/Zoo/Pen (inactive)", 0},
        {"/Zoo/Cage/../Pen", "/Zoo/Pen (inactive)", 0},
        {"/Cat", "/Cat", 1},
        {"/Cat#2", "/Cat (inactive)", 0},
        {"/Pen/Lamb", "/Pen/Lamb (inactive)", 0},
        {"/Zoo/Nope", "-", 0},
        {"/Nope", "-", 0},
        // names match active objects only, in creation order
        {"Cage", "/Zoo/Cage", 2},
        {"Cage#2", "/Zoo/Cage", 1},
        {"Cage#3", "-", 0},
        {"Cat", "/Cat", 1},
        {"Cat#2", "-", 0},
        {"Lamb", "-", 0},
        {"Bird/..", "/Zoo/Cage", 1},
        {"Bird/../..", "/Zoo", 1},
        {"Zoo/Pen/Lamb", "/Zoo/Pen/Lamb (inactive)", 0},
        {"Zoo/Cage/Bird", "/Zoo/Cage/Bird", 1},
        {"Cage/Bird", "/Zoo/Cage/Bird", 1},  // the second cage has the bird
        {"Cage#1/Bird", "-", 0},
        // globs
        {"name:Cat*", "/Cat", 2},
        {"name:*fish", "/Catfish", 1},
        {"name:C*e", "/Zoo/Cage", 2},
        {"name:*", "/Zoo", 6},
        {"name:*a*#4", "/Catfish", 1},
        {"name:Ca", "-", 0},
        // tags and types
        {"tag:Pet", "/Zoo/Cage", 2},
        {"tag:Pet#2", "/Cat", 1},
        {"tag:Area/Cage#1", "/Zoo/Cage", 1},
        {"tag:Area/Cage#2/Bird#1", "/Zoo/Cage/Bird", 1},
        {"tag:Area/Cage#3", "-", 0},
        {"tag:Area/Cage", "/Zoo/Cage", 2},
        {"tag:Nope", "-", 0},
        {"type:RnTestMarker", "/Zoo/Cage", 2},
        {"type:RnTestMarker#2", "/Catfish", 1},
        {"type:RnTestMarker/Bird", "/Zoo/Cage/Bird", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(first(c.selector), c.first) << c.selector;
        // The count can differ from the first match: /Zoo/Pen/Lamb finds the object, yet counts 0
        // because its parent Pen is switched off. For name:*a*#4 the active names with an a are
        // Cage, Cage, Cat and Catfish, so the fourth is Catfish.
        EXPECT_EQ(Selector::parse(c.selector).countActive(engine), c.activeCount) << c.selector;
    }
}

TEST_F(SelectorTest, SaysWhyNothingMatches) {
    try {
        // require throws where first gives null, and its message mentions an inactive object if
        // one would have matched the name.
        Selector::parse("Lamb").require(engine);
        FAIL() << "found an inactive object by name";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("no object matches 'Lamb' (an inactive one"), std::string::npos)
            << e.what();
    }
    try {
        Selector::parse("tag:Nope").require(engine);
        FAIL();
    } catch (const ScriptError& e) {
        EXPECT_STREQ(e.what(), "no object matches 'tag:Nope'");
    }
}

TEST_F(SelectorTest, FollowsObjectsAsTheyChange) {
    // The same parsed selector is used throughout. Waking the second Cat raises its count to 2,
    // and renaming the first to Tom brings it back to 1.
    Selector cat = Selector::parse("Cat");
    EXPECT_EQ(cat.countActive(engine), 1);
    engine.roots()[2]->setActive(true);  // the second Cat
    EXPECT_EQ(cat.countActive(engine), 2);
    engine.roots()[1]->setName("Tom");
    EXPECT_EQ(first("Cat"), "/Cat");
    EXPECT_EQ(first("Tom"), "/Tom");
    EXPECT_EQ(cat.countActive(engine), 1);
}

TEST(Selector, RejectsMalformedSelectors) {
    for (const char* bad : {"", "/", "//Zoo", "/Zoo/", "/Zoo//Cage", "/..", "Cage#0", "Cage#0/Bird", "Cage/",
                            "Cage//Bird", "name:", "tag:", "type:", "tag:#2", "Cage/..#1", "type:RnTestNoSuchType"}) {
        // An unknown type is refused when parsing, whereas an unknown tag parses and simply finds
        // nothing.
        EXPECT_THROW(Selector::parse(bad), ScriptError) << "'" << bad << "'";
    }
    // a '#' not followed by a count belongs to the name
    EXPECT_NO_THROW(Selector::parse("Cage#x"));
    EXPECT_NO_THROW(Selector::parse("Cage#"));
}

TEST(Selector, MatchesGlobs) {
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"*", "", true},       {"*", "abc", true},     {"a*", "abc", true},      {"*c", "abc", true},
        {"a*c", "ac", true},   {"a*c", "abcbc", true}, {"a*b*c", "axbyc", true}, {"a*c", "acb", false},
        {"abc", "abc", true},  {"abc", "abcd", false}, {"ab", "abc", false},     {"**", "x", true},
        {"a?c", "abc", false}, {"", "", true},         {"", "a", false},
    };
    // The pattern must cover the whole text, and a star may stand for nothing. With a*c and abcbc
    // the star has to run past the first c and take bcb. A question mark is an ordinary character
    // here.
    for (const auto& c : cases) EXPECT_EQ(globMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

}  // namespace
