/*
 * Checks the path a script word takes to become a typed value and be compared with another.
 * parseLiteral picks a kind from how the token is written, parseExpected looks at the actual value
 * too, compareValues applies an operator and formatValue prints values for messages. The tables
 * build tokens by hand instead of running the lexer, so a failure here points at the value code.
 */
#include "engine/scenario/ScriptValue.h"
#include "engine/scenario/ScriptError.h"
#include "engine/scenario/ScriptLexer.h"

#include <gtest/gtest.h>

#include <string>

using namespace pb;
using namespace pb::scenario;

namespace {

// An unquoted token has the same text and raw form, and its false flag lets parseLiteral try
// numbers, vectors and booleans.
Token bare(std::string text) { return Token{text, false, text}; }
// The raw form is made by adding quotes without escaping, so this fits only texts that hold no
// quote or backslash of their own.
Token quoted(std::string text) { return Token{text, true, "\"" + text + "\""}; }

TEST(ScriptValue, ParsesLiterals) {
    const struct {
        Token token;
        Kind kind;
        const char* printed;
    } cases[] = {
        {bare("3"), Kind::Int, "3"},
        {bare("-4"), Kind::Int, "-4"},
        {bare("+7"), Kind::Int, "7"},
        {bare("0.5"), Kind::Float, "0.5"},
        {bare("2."), Kind::Float, "2"},
        {bare("1e3"), Kind::Float, "1000"},
        {bare("3000000000"), Kind::Float, "3000000000"},  // past int32: kept as a number
        {bare("true"), Kind::Bool, "true"},
        {bare("false"), Kind::Bool, "false"},
        {quoted("3"), Kind::String, "\"3\""},
        {quoted("true"), Kind::String, "\"true\""},
        {bare("1,2"), Kind::Vec2, "1,2"},
        {bare("1,-2.5,3"), Kind::Vec3, "1,-2.5,3"},
        {bare("1,0,0,1"), Kind::Color, "1,0,0,1"},
        {bare("hall"), Kind::String, "\"hall\""},
        {bare("1,x"), Kind::String, "\"1,x\""},
        {bare("1,2,3,4,5"), Kind::String, "\"1,2,3,4,5\""},
        {bare("nan"), Kind::String, "\"nan\""},
        {bare("inf"), Kind::String, "\"inf\""},
        {bare("0x10"), Kind::String, "\"0x10\""},
    };
    for (const auto& c : cases) {
        // The kind and the printed form are checked apart because printing can hide a difference:
        // 2. prints as 2 yet must be a Float, and a bare word prints in quotes though the token
        // had none.
        Value v = parseLiteral(c.token);
        EXPECT_EQ(v.kind(), c.kind) << c.token.raw;
        EXPECT_EQ(formatValue(v), c.printed) << c.token.raw;
    }
}

// Past the float range a number would become infinity; within it, even at the edge, it is kept.
TEST(ScriptValue, RefusesNumbersBeyondTheFloatRange) {
    // The largest float is about 3.4028e38, so 3.5e38 is refused and 3.4e38 passes. One component
    // out of range is enough to refuse a whole vector, and a long run of digits without an
    // exponent is held to the same limit.
    for (const char* text : {"1e39", "-1e39", "1e400", "3.5e38", "1e39,0,0", "1,2,-1e39", "0,0,0,1e39",
                             "1000000000000000000000000000000000000000"})
        EXPECT_THROW(parseLiteral(bare(text)), ScriptError) << text;
    for (const char* text : {"3.4e38", "-3.4e38", "1e-50", "3.4e38,0,-3.4e38"})
        EXPECT_NO_THROW(parseLiteral(bare(text))) << text;
    // Quoting turns the same characters into text, so there is no range to break. The two parsers
    // below report failure through a result that tests false, where parseLiteral throws.
    EXPECT_EQ(parseLiteral(quoted("1e39")).kind(), Kind::String);
    EXPECT_FALSE(parseVector("1e39,0,0"));
    EXPECT_FALSE(parseFloat("1e39"));
    EXPECT_EQ(parseFloat("-3.4e38"), -3.4e38f);
}

struct Comparison {
    Value actual;
    const char* op;
    Token expected;
    bool result;
};

TEST(ScriptValue, ComparesValues) {
    // The array serves the membership rows and also the last one, where it is compared by a
    // printed form that shows its strings without quotes, unlike formatValue.
    ValueArray labels{Value("carpets"), Value("mice")};
    const Comparison cases[] = {
        // ints exactly, anything with a float within 1e-5 absolute or relative
        {Value(3), "==", bare("3"), true},
        {Value(3), "==", bare("4"), false},
        {Value(3), "!=", bare("4"), true},
        {Value(3), "==", bare("3.0"), true},
        {Value(0.1f + 0.2f), "==", bare("0.3"), true},
        {Value(1.000009f), "==", bare("1"), true},
        {Value(1.0001f), "==", bare("1"), false},
        {Value(100000.5f), "==", bare("100000"), true},   // 5e-6 relative
        {Value(100002.0f), "==", bare("100000"), false},  // 2e-5 relative
        {Value(3), "<", bare("4"), true},
        {Value(4), "<", bare("4"), false},
        {Value(4), "<=", bare("4"), true},
        {Value(5), ">", bare("4.5"), true},
        {Value(4), ">=", bare("5"), false},
        {Value(3.000001f), "<", bare("3"), false},  // equal within tolerance, so not less
        {Value(3.0f), "<", bare("3.000001"), false},
        {Value(3.0f), "<=", bare("3.000001"), true},
        {Value(2.999f), "<", bare("3"), true},
        // vectors component by component
        {Value(Vec3(1, 2, 3)), "==", bare("1,2,3"), true},
        {Value(Vec3(1, 2, 3.000001f)), "==", bare("1,2,3"), true},
        {Value(Vec3(1, 2, 3)), "==", bare("1,2,4"), false},
        {Value(Vec3(1, 2, 3)), "!=", bare("1,2,4"), true},
        {Value(Vec3(1, 2, 0)), "==", bare("1,2"), false},
        {Value(Vec2(1, 2)), "==", bare("1,2"), true},
        {Value(Vec3(1, 2, 3)), "<", bare("2,3,4"), false},
        // strings exactly; an unquoted word or number against a string is taken as written
        {Value("hall"), "==", bare("hall"), true},
        {Value("hall"), "==", bare("Hall"), false},
        {Value("hall"), "==", quoted("hall"), true},
        {Value("42"), "==", bare("42"), true},
        {Value("1.50"), "==", bare("1.50"), true},
        {Value("abc"), "<", bare("abd"), true},
        {Value("42"), "==", bare("42.0"), false},
        // numbers do not equal strings or bools
        {Value(42), "==", quoted("42"), false},
        {Value(42), "!=", quoted("42"), true},
        {Value(true), "==", bare("true"), true},
        {Value(true), "==", bare("1"), false},
        {Value(false), "!=", bare("true"), true},
        {Value(true), "<", bare("true"), false},
        // contains: substring for strings, membership for arrays
        {Value("seed 1\nscene loaded hall\n"), "contains", bare("loaded"), true},
        {Value("seed 1\nscene loaded hall\n"), "contains", quoted("loaded hall"), true},
        {Value("seed 1\n"), "contains", bare("yard"), false},
        {Value("count 12"), "contains", bare("12"), true},
        {Value(labels), "contains", bare("mice"), true},
        {Value(labels), "contains", bare("mi"), false},
        {Value(ValueArray{Value(1), Value(2.5f)}), "contains", bare("2.5"), true},
        {Value(7), "contains", bare("7"), false},
        // a reference compares its printed form with a string
        {Value(Ref<GameObject>()), "==", bare("null"), true},
        {Value(labels), "==", quoted("[carpets, mice]"), true},
    };
    for (const auto& c : cases) {
        // An unknown word gives a result that tests false, so it must be checked before the
        // dereference below.
        auto op = parseCompareOp(c.op);
        ASSERT_TRUE(op) << c.op;
        // parseExpected needs the actual value as well: bare 42 becomes text against the string
        // 42, but is a number against an int, while quoted 42 is text in both cases.
        EXPECT_EQ(compareValues(c.actual, *op, parseExpected(c.expected, c.actual)), c.result)
            << formatValue(c.actual) << " " << c.op << " " << c.expected.raw;
    }
}

TEST(ScriptValue, KnowsOnlyTheComparisonOperators) {
    for (const char* op : {"==", "!=", "<", "<=", ">", ">=", "contains"}) EXPECT_TRUE(parseCompareOp(op)) << op;
    for (const char* op : {"=", "=>", "<>", "has", "CONTAINS", ""}) EXPECT_FALSE(parseCompareOp(op)) << op;
}

TEST(ScriptValue, PrintsOneValueOnOneLine) {
    // The newline comes out as a backslash and an n, which is what keeps the value on one line.
    EXPECT_EQ(formatValue(Value("say \"hi\"\n\\")), R"("say \"hi\"\n\\")");
    EXPECT_EQ(formatValue(Value(ValueArray{Value("a"), Value(2), Value(true)})), R"(["a", 2, true])");
    EXPECT_EQ(formatValue(Value(0.25f)), "0.25");
    EXPECT_EQ(formatValue(Value()), "none");
}

}  // namespace
