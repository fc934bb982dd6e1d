/*
 * Feeds short script lines to lexLine and compares the tokens it gives back, then feeds a whole
 * script to lexScript. Quoted and unquoted words are told apart by the quoted flag, which shown
 * turns into angle brackets so that expected tokens can be written as plain strings. Bad quoting
 * makes lexLine throw a ScriptError, while lexScript gathers the failures in a list and goes on
 * with the lines after them.
 */
#include "engine/scenario/ScriptLexer.h"
#include "engine/scenario/ScriptError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using pb::scenario::lexLine;
using pb::scenario::lexScript;
using pb::scenario::ScriptError;

namespace {

// A token as "text" or, when quoted, "<text>".
std::vector<std::string> shown(const std::vector<pb::scenario::Token>& tokens) {
    std::vector<std::string> out;
    for (auto& t : tokens) out.push_back(t.quoted ? "<" + t.text + ">" : t.text);
    return out;
}

struct GoodLine {
    const char* line;
    std::vector<std::string> tokens;
};

TEST(ScriptLexer, SplitsLinesIntoTokens) {
    const GoodLine cases[] = {
        {"frames 3", {"frames", "3"}},
        {"  call\tPet   Probe.add  2 ", {"call", "Pet", "Probe.add", "2"}},
        {R"(set Pet Probe.text "two words")", {"set", "Pet", "Probe.text", "<two words>"}},
        {R"(print "a \"quoted\" \\ back\nslash")", {"print", "<a \"quoted\" \\ back\nslash>"}},
        {R"(x "")", {"x", "<>"}},
        {"frames 3 # then stop", {"frames", "3"}},
        {"frames 3 #", {"frames", "3"}},
        {"# only a comment", {}},
        {R"(say "# not a comment" # but this is)", {"say", "<# not a comment>"}},
        {"call Q#2 Probe.increment", {"call", "Q#2", "Probe.increment"}},
        {"call name:Q*#2/Lid/.. Probe.increment", {"call", "name:Q*#2/Lid/..", "Probe.increment"}},
        {"path C:\\dir\\file", {"path", "C:\\dir\\file"}},
        {"frames 3\r", {"frames", "3"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(lexLine(c.line)), c.tokens) << c.line;
}

TEST(ScriptLexer, KeepsTheRawFormOfEachToken) {
    // The quoted token's text loses its quotes and the escaping backslash; raw keeps both, so
    // joinRaw can put the tail of a line back together from token index 1 on, here leaving out
    // print.
    auto tokens = lexLine(R"(print field "/UI Root/Q\"1" X.y)");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[2].raw, R"("/UI Root/Q\"1")");
    EXPECT_EQ(pb::scenario::joinRaw(tokens, 1), R"(field "/UI Root/Q\"1" X.y)");
}

TEST(ScriptLexer, RejectsBadQuoting) {
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {R"(say "unterminated)", "unterminated"},  {R"(say "ends in a backslash\)", "unterminated"},
        {R"(say "tab \t")", "unknown escape \\t"}, {R"(say ab"cd")", "quote inside a word"},
        {R"(say abc")", "quote inside a word"},    {R"(say "ab"cd)", "closing quote"},
        {R"(say "ab"# comment)", "closing quote"},
    };
    for (const auto& c : cases) {
        try {
            // Reaching the line after this call means that nothing was thrown, so the row is
            // reported and the loop goes on.
            lexLine(c.line);
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << c.line << " -> " << e.what();
        }
    }
}

TEST(ScriptLexer, NumbersLinesAndReportsEveryBadOne) {
    const char* script =
        "# header\n"
        "\n"
        "frames 1   # one\n"
        "say \"open\n"
        "  wait 0.5\r\n"
        "say x\"y\n"
        "print time";
    std::vector<pb::scenario::LexError> errors;
    auto lines = lexScript(script, errors);

    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[0].text, "frames 1");
    EXPECT_EQ(lines[1].number, 5);
    EXPECT_EQ(lines[1].text, "wait 0.5");
    EXPECT_EQ(lines[2].number, 7);
    EXPECT_EQ(shown(lines[2].tokens), (std::vector<std::string>{"print", "time"}));

    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].line, 4);
    EXPECT_EQ(errors[1].line, 6);
}

}  // namespace
