// A backing fitted to the rows it stands behind: a board with fewer rows gets a shorter panel.
#include "UiTestTarget.h"

#include "QuietLog.h"
#include "engine/ui/UIBacking.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

#include <gtest/gtest.h>

#include <string>

using namespace pb;

namespace {

// A board as the levels have it: a backing at (10, 8), a title and six rows 40 apart; a second
// board of its own rows beside it (the other language's).
std::string board(const std::string& backing) {
    std::string rows;
    for (int i = 0; i < 6; ++i)
        rows += R"(, {"name": "Row )" + std::to_string(i) + R"(", "active": false, "components": [{"type": "UILabel",
                    "rect": [20, )" +
                std::to_string(60 + 40 * i) + R"(, 400, 36], "text": "ROW"}]})";
    return R"({"objects": [{"name": "Board", "children": [
                {"name": "Backing", "components": [{"type": "UISprite", "rect": [10, 8, 440, 300]}, )" +
           backing + R"(]},
                {"name": "Title", "components": [{"type": "UILabel", "rect": [20, 16, 300, 36], "text": "QUESTS"}]})" +
           rows + R"(]},
              {"name": "Other", "children": [
                {"name": "Far row", "active": false, "components": [{"type": "UILabel", "rect": [20, 380, 400, 36],
                 "text": "OTHER"}]}]}]})";
}

struct Case {
    const char* name;
    const char* backing;   // the UIBacking component as written in a scene
    int rowsShown;         // rows 0 .. n-1 shown
    bool farRowShown;      // the other board's row at y 380 shown
    const char* blankRow;  // a row shown with no text: ignored
    float height;
};

class UIBackingTest : public ::testing::TestWithParam<Case> {
protected:
    pbtest::QuietLog quiet_;
    Engine engine;
};

TEST_P(UIBackingTest, EndsPaddingBelowTheLowestShownRow) {
    const Case& c = GetParam();
    ASSERT_EQ(loadUiScene(engine, board(c.backing)), "");
    for (int i = 0; i < c.rowsShown; ++i)
        engine.findByPath("/Board")->child("Row " + std::to_string(i))->setActive(true);
    if (c.farRowShown) engine.findByPath("/Other")->child("Far row")->setActive(true);
    if (*c.blankRow) {
        GameObject* row = engine.findByPath("/Board")->child(c.blankRow);
        row->setActive(true);
        row->getComponent<UILabel>()->setText("");
    }
    engine.frame(1.0 / 60);
    const UISprite* sprite = engine.findByPath("/Board/Backing")->getComponent<UISprite>();
    EXPECT_FLOAT_EQ(sprite->rect.height, c.height);
    EXPECT_EQ(sprite->rect.y, 8) << "the top stays";
    EXPECT_EQ(sprite->rect.width, 440) << "the width stays";
}

// Title bottom 52; row i ends at 96 + 40 i.
const Case kCases[] = {
    {"TitleAlone", R"({"type": "UIBacking"})", 0, false, "", 52 + 12 - 8},
    {"FiveRows", R"({"type": "UIBacking"})", 5, false, "", 256 + 12 - 8},
    {"SixRows", R"({"type": "UIBacking"})", 6, false, "", 296 + 12 - 8},
    {"OwnPadding", R"({"type": "UIBacking", "padding": 20})", 3, false, "", 176 + 20 - 8},
    {"BlankRowIgnored", R"({"type": "UIBacking"})", 2, false, "Row 5", 136 + 12 - 8},
    {"ParentOnlyByDefault", R"({"type": "UIBacking"})", 2, true, "", 136 + 12 - 8},
    {"NamedCoversOnly", R"({"type": "UIBacking", "covers": ["@/Other"]})", 4, true, "", 416 + 12 - 8},
    {"BothCovered", R"({"type": "UIBacking", "covers": ["@/Board", "@/Other"]})", 4, true, "", 416 + 12 - 8},
    {"NothingShownLeavesNoPanel", R"({"type": "UIBacking", "covers": ["@/Other"]})", 4, false, "", 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, UIBackingTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
