// Struct-valued fields in scene files: members by name or in order, defaults for the rest,
// references inside structs resolved at build time, and precise errors.
#include "UiTestTarget.h"

#include "QuietLog.h"
#include "engine/core/Log.h"
#include "engine/gui/Rect.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

enum class UiStMood { Calm, Wild };

// One member of each sort that the scene text has to handle: an object reference, an enum, a
// struct inside the struct, and a list of references.
struct UiStLink {
    PB_STRUCT(UiStLink)
    Ref<GameObject> target;
    UiStMood mood = UiStMood::Calm;
    // Rect's own default is all zeros, so ones here let a test tell a default kept from UiStLink
    // apart from a freshly made Rect.
    Rect area{1, 1, 1, 1};
    std::vector<Ref<GameObject>> others;
    // The names given here are the keys that scene text uses and the path parts that errors print,
    // as in "link.others[1]".
    static void reflect(StructBuilder<UiStLink>& s) {
        s.member("target", &UiStLink::target)
            .member("mood", &UiStLink::mood)
            .member("area", &UiStLink::area)
            .member("others", &UiStLink::others);
    }
};

}  // namespace

// The unknown-name error lists the names in this order: "expected one of Calm, Wild".
PB_ENUM(UiStMood, {{"Calm", UiStMood::Calm}, {"Wild", UiStMood::Wild}});

class UiStHolder : public Component {
    PB_COMPONENT(UiStHolder)
public:
    Rect area;
    std::vector<Rect> spots;
    UiStLink link;
    static void reflect(TypeBuilder<UiStHolder>& t) {
        t.field("area", &UiStHolder::area).field("spots", &UiStHolder::spots).field("link", &UiStHolder::link);
    }
};
PB_REGISTER(UiStHolder);

namespace {

// The fields land straight after a comma, so they must be non-empty JSON pairs without a trailing
// comma: "area": 5 gives {"type": "UiStHolder", "area": 5}. Other is a root for "@/" references,
// and Kid is a child of H for "@./" ones.
std::string holder(const std::string& fields) {
    return R"({"objects": [ {"name": "Other"}, {"name": "H", "components": [ {"type": "UiStHolder", )" + fields +
           R"(} ], "children": [ {"name": "Kid"} ] } ]})";
}

class StructFieldTest : public ::testing::Test {
protected:
    pbtest::QuietLog quiet_;
    Engine engine;
};

TEST_F(StructFieldTest, MembersByNameOrInOrderKeepDefaultsAndResolveReferences) {
    std::string error = loadUiScene(engine, holder(R"("area": {"x": 5, "height": 7},
        "spots": [[1, 2, 3, 4], {"width": 9}],
        "link": {"target": "@/Other", "mood": "Wild", "area": [10, 20, 30, 40], "others": ["@./Kid", null]})"));
    ASSERT_EQ(error, "");
    auto* h = engine.findByPath("/H")->getComponent<UiStHolder>();
    // Only x and height were given, so y and width stay at 0.
    EXPECT_EQ(h->area, (Rect{5, 0, 0, 7}));
    ASSERT_EQ(h->spots.size(), 2u);
    EXPECT_EQ(h->spots[0], (Rect{1, 2, 3, 4}));
    EXPECT_EQ(h->spots[1], (Rect{0, 0, 9, 0}));
    EXPECT_EQ(h->link.target.get(), engine.findByPath("/Other"));
    EXPECT_EQ(h->link.mood, UiStMood::Wild);
    EXPECT_EQ(h->link.area, (Rect{10, 20, 30, 40}));
    // The null entry keeps its slot as an empty reference instead of being dropped, so later
    // indices would not shift.
    ASSERT_EQ(h->link.others.size(), 2u);
    EXPECT_EQ(h->link.others[0].get(), engine.findByPath("/H/Kid"));
    EXPECT_EQ(h->link.others[1].get(), nullptr);
}

TEST_F(StructFieldTest, LeftOutMembersOfANestedStructKeepTheirOwnDefaults) {
    ASSERT_EQ(loadUiScene(engine, holder(R"("link": {"mood": "Wild"})")), "");
    auto* h = engine.findByPath("/H")->getComponent<UiStHolder>();
    EXPECT_EQ(h->link.area, (Rect{1, 1, 1, 1}));
    EXPECT_EQ(h->link.target.get(), nullptr);
}

TEST_F(StructFieldTest, BadStructValuesFailWithTheMemberNamed) {
    struct Row {
        const char* fields;
        const char* error;
    };
    // Each row holds only the part that differs; this prefix names the scene, the object's path
    // and the component type.
    const std::string at = "ui.json: /H: UiStHolder.";
    const std::vector<Row> rows = {
        {R"("area": {"wdth": 3})", "area.wdth: no such member (Rect has x, y, width, height)"},
        {R"("area": {"x": "a"})", "area.x: expected a number, got \"a\""},
        {R"("area": [1, 2, 3])",
         "area: expected a Rect (an object of x, y, width, height, or an array of them in that order), got [1, 2, 3] "
         "(4 members)"},
        {R"("area": 5)",
         "area: expected a Rect (an object of x, y, width, height, or an array of them in that order), got 5"},
        {R"("spots": [{"x": 1}, {"y": true}])", "spots[1].y: expected a number, got true"},
        {R"("link": {"mood": "Sleepy"})", "link.mood: expected one of Calm, Wild, got \"Sleepy\""},
        {R"("link": {"area": {"x": 1, "z": 2}})", "link.area.z: no such member (Rect has x, y, width, height)"},
        {R"("link": {"target": "Other"})",
         "link.target: expected an object reference, got \"Other\" (a reference starts with \"@/\" or \"@./\")"},
        // Found only when the scene is built.
        {R"("link": {"target": "@/Nowhere"})",
         "link.target: reference \"@/Nowhere\" resolves to nothing (expected an object reference)"},
        {R"("link": {"others": ["@./Kid", "@./Gone"]})",
         "link.others[1]: reference \"@./Gone\" resolves to nothing (expected an object reference)"},
    };
    for (const Row& row : rows) {
        // A new engine for each row keeps the count below from including objects of an earlier
        // row.
        Engine fresh;
        EXPECT_EQ(loadUiScene(fresh, holder(row.fields)), at + row.error) << row.fields;
        // This matters most for the last two rows: their references fail while the scene is being
        // built, and still no object may be left behind.
        EXPECT_EQ(fresh.objectCount(), 0u) << row.fields;
    }
}

TEST_F(StructFieldTest, RegistryReadsAndWritesAStructAsItsMembersInOrder) {
    GameObject* g = engine.createObject("G");
    auto* h = g->addComponent<UiStHolder>();
    const FieldInfo* area = typeOf<UiStHolder>().field("area");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->type.kind, Kind::Struct);
    // Whole numbers and fractions are both accepted for the float members, and get() prints 1
    // without a decimal point.
    EXPECT_TRUE(area->set(*h, Value(ValueArray{Value(1), Value(2.5f), Value(3), Value(4)})));
    EXPECT_EQ(h->area, (Rect{1, 2.5f, 3, 4}));
    EXPECT_EQ(area->get(*h).toString(), "[1, 2.5, 3, 4]");
    // A short or mistyped value leaves the struct as it was.
    EXPECT_FALSE(area->set(*h, Value(ValueArray{Value(1), Value(2)})));
    // The wrong value comes third, after two good ones. A write that went member by member would
    // already have changed y from 2.5 to 2, which the comparison below would catch.
    EXPECT_FALSE(area->set(*h, Value(ValueArray{Value(1), Value(2), Value("x"), Value(4)})));
    EXPECT_EQ(h->area, (Rect{1, 2.5f, 3, 4}));
}

}  // namespace
