/*
 * Checks how data text becomes a checked tree. parseJsonText turns text into a Json tree or
 * returns false with one line naming file, place and reason; a DataReader then checks values one
 * by one and throws a DataError worded the same way; readData joins the two, handing the tree to a
 * callback and turning a DataError thrown there into the returned error. The tests are largely
 * tables of input and expected message, often compared whole, so rewording a message means
 * changing its row here.
 */
#include "engine/core/DataReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace pb;

namespace {

TEST(DataReader, ParsingRefusesWhatTheTreeCannotHoldWithItsPlace) {
    std::string wideObject = "{";
    for (int i = 0; i < 40; ++i) wideObject += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    // k39 comes a second time after 40 different keys. The error points at the closing quote of
    // the repeated key, with ": 0}" following it, hence the size less 4.
    wideObject += "\"k39\": 0}";
    std::string manyKeys = "{";
    // The <= adds one key more than kMaxObjectMembers allows. After the last key's closing quote
    // comes ":0}", so the expected column is the size less 3.
    for (size_t i = 0; i <= kMaxObjectMembers; ++i) manyKeys += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
    manyKeys += "}";
    const struct {
        std::string text;
        std::string error;  // the whole line
    } cases[] = {
        {R"({"a": [1, {"b": 2, "b": 3}]})", "d.json: a[1]: duplicate key \"b\" at line 1, column 22"},
        {"{\n  \"a\": 1,\n  \"a\": 2}", "d.json: duplicate key \"a\" at line 3, column 5"},
        {wideObject, "d.json: duplicate key \"k39\" at line 1, column " + std::to_string(wideObject.size() - 4)},
        {manyKeys,
         "d.json: more than 100000 keys in one object at line 1, column " + std::to_string(manyKeys.size() - 3)},
        {"[1e400]", "d.json: not valid JSON: number overflow parsing '1e400' at line 1, column 6"},
        {"[1,\n2 3]",
         "d.json: not valid JSON: syntax error while parsing array - unexpected number literal; expected ']' at line "
         "2, column 3"},
        {"{} []",
         "d.json: not valid JSON: syntax error while parsing value - unexpected '['; expected end of input at line 1, "
         "column 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        Json j;
        std::string error;
        EXPECT_FALSE(parseJsonText(c.text, "d.json", j, error));
        EXPECT_EQ(error, c.error);
    }
    // The same keys in different objects are no duplicates; order and values are kept.
    Json j;
    std::string error;
    ASSERT_TRUE(
        parseJsonText(R"({"b": {"x": 1}, "a": {"x": [true, null, "s", -2, 3000000000, 0.5]}})", "d.json", j, error))
        << error;
    // The dump has b before a, so keys keep the order of the text and are not sorted; 3000000000
    // does not fit 32 bits and still comes back whole.
    EXPECT_EQ(j.dump(), R"({"b":{"x":1},"a":{"x":[true,null,"s",-2,3000000000,0.5]}})");
}

// The reader takes a quick path for plain files and the library's parser for the rest; both must
// build the tree the library would, and refuse what it refuses.
TEST(DataReader, ParsingGivesTheLibrarysTreeAndRefusesWhatItRefuses) {
    // One row sits on the edges of the integer types: 18446744073709551615 is the largest 64-bit
    // unsigned value and -9223372036854775808 the smallest signed one, and each is followed by a
    // neighbour just outside, which the library holds as floating point.
    const char* good[] = {
        "0",
        "-0",
        "[1.5e3, 1E-2, -2.25, 0.0, 1e+2]",
        "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
        "[123456789012345678901234, 9007199254740993, 4.9e-324]",
        R"(["a\"b\\c\/d\be\ff\ng\rh\ti", "", "\u00e9t\u00e9", "caf\u00c3\u00a9"])",
        "[\"\xc3\xa9t\xc3\xa9\"]",
        " \t\r\n{ \"a\" : [ [ ] , { } , [ { } ] ] , \"b\" : { \"c\" : null , \"d\" : true , \"e\" : false } } \n",
        "\"top\"",
        "true",
        "null",
        "[[[[[[[[[[]]]]]]]]]]",
    };
    for (const char* text : good) {
        SCOPED_TRACE(text);
        Json j;
        std::string error;
        ASSERT_TRUE(parseJsonText(text, "d.json", j, error)) << error;
        Json library = Json::parse(text);
        EXPECT_EQ(j, library);
        EXPECT_EQ(j.dump(), library.dump());
        // Equality in the library lets an integer equal a floating-point number of the same value,
        // so the type is compared as well. The loop below does so for the items of an outer array,
        // not deeper.
        EXPECT_EQ(j.type(), library.type());
        if (j.is_array()) {
            for (size_t i = 0; i < j.size(); ++i) EXPECT_EQ(j[i].type(), library[i].type()) << i;
        }
    }
    const char* bad[] = {"",
                         " ",
                         "01",
                         "1.",
                         ".5",
                         "-",
                         "1e",
                         "+1",
                         "[1,]",
                         "{\"a\": 1,}",
                         "tru",
                         "nul",
                         "[",
                         "\"abc",
                         "\"\\x\"",
                         "{\"a\" 1}",
                         "1 2",
                         "\"tab\there\"",
                         "[1e400]",
                         "{\"a\"}",
                         "{1: 2}",
                         "[\"\xff\"]",
                         "[\"\\ud800\"]",
                         "[] x",
                         "{\"a\": 1 \"b\": 2}"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Json j;
        std::string error;
        EXPECT_FALSE(parseJsonText(text, "d.json", j, error));
        // Only the front of the message is compared: what follows is the parser's own wording and
        // differs from row to row.
        EXPECT_EQ(error.rfind("d.json: not valid JSON: ", 0), 0u) << error;
    }
}

TEST(DataReader, ChecksNameThePlaceAndWhatWasExpected) {
    const Json doc = Json::parse(R"({"n": -1, "big": 1e300, "frac": 2.5, "word": "dots", "list": [1], "flag": 1,
                                     "colour": "#12345", "vec": [1, "2", 3], "name": "", "extra": 0})");
    using Check = std::function<void(const DataReader&)>;
    // Each check makes one call with a value it must refuse. The path is just a label: the object
    // row passes the whole list but builds list[0] with two at() calls, and the message repeats
    // that label. The final true given to number leaves the lower bound out, hence "above 0 up to
    // 10".
    const struct {
        const char* name;
        Check check;
        const char* error;
    } cases[] = {
        {"above", [&](const DataReader& r) { r.number(doc["n"], "a.n", 0, 10, true); },
         "f.json: a.n: expected a number above 0 up to 10, got -1"},
        {"range", [&](const DataReader& r) { r.number(doc["big"], "big", -1e9, 1e9); },
         "f.json: big: expected a number from -1000000000 to 1000000000, got 1e+300"},
        {"whole", [&](const DataReader& r) { r.integer(doc["frac"], "frac", 1, 4); },
         "f.json: frac: expected a whole number within 1..4, got 2.5"},
        {"choice",
         [&](const DataReader& r) {
             r.choice(doc["word"], "word", {"solid", "checker"});
         },
         "f.json: word: expected \"solid\" or \"checker\", got \"dots\""},
        {"bool", [&](const DataReader& r) { r.boolean(doc["flag"], "flag"); },
         "f.json: flag: expected true or false, got 1"},
        {"colour", [&](const DataReader& r) { r.colour(doc["colour"], "colour"); },
         "f.json: colour: expected a colour \"#RRGGBB\", \"#RRGGBBAA\", [r, g, b] or [r, g, b, a] from 0 to 1, got "
         "\"#12345\""},
        {"vector", [&](const DataReader& r) { r.vec3(doc["vec"], "vec"); },
         "f.json: vec: expected a vector [x, y, z], got [1, \"2\", 3]"},
        {"name", [&](const DataReader& r) { r.name(doc["name"], "name"); },
         "f.json: name: expected a non-empty string, got \"\""},
        {"object", [&](const DataReader& r) { r.object(doc["list"], DataReader::at(DataReader::at("", "list"), 0)); },
         "f.json: list[0]: expected an object, got [1]"},
        {"keys",
         [&](const DataReader& r) {
             r.onlyKeys(doc, "", {"n", "big", "frac", "word", "list", "flag", "colour", "vec", "name"});
         },
         "f.json: unknown key \"extra\" (expected \"n\", \"big\", \"frac\", \"word\", \"list\", \"flag\", \"colour\", "
         "\"vec\" or \"name\")"},
    };
    DataReader reader("f.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.check(reader);
            // Reached only when the check returned without throwing, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    EXPECT_EQ(reader.number(doc["n"], "n", -1, 0), -1) << "the bounds themselves are in range";
    EXPECT_EQ(reader.integer(doc["n"], "n", -1, 0), -1);
    // choice returns the position in the list, and dots is second, so 1.
    EXPECT_EQ(reader.choice(doc["word"], "word", {"solid", "dots"}), 1u);
}

TEST(DataReader, ReadDataTurnsTheFirstFaultIntoTheError) {
    std::string error;
    int seen = 0;
    EXPECT_FALSE(readData(R"({"a": 1})", "r.json", error, [&](const DataReader& r, const Json& j) {
        ++seen;
        // a holds the number 1, not a boolean, so this throws; the increment after it is skipped
        // and seen stays 1.
        r.boolean(j["a"], "a");
        ++seen;
    }));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(error, "r.json: a: expected true or false, got 1");
    EXPECT_FALSE(readData("{", "r.json", error, [&](const DataReader&, const Json&) { ++seen; }));
    EXPECT_EQ(seen, 1) << "a file that does not parse is not read";
    EXPECT_EQ(error.rfind("r.json: not valid JSON: ", 0), 0u) << error;
    // An array at the root is fine for readData. seen grows by 1 just if the callback ran and got
    // that array.
    EXPECT_TRUE(readData("[]", "r.json", error, [&](const DataReader&, const Json& j) { seen += j.is_array(); }));
    EXPECT_EQ(seen, 2);
}

}  // namespace
