#pragma once
// Splits scenario text into lines of tokens. Tokens are separated by spaces or tabs; a token
// that starts with '"' runs to the closing quote and may hold spaces and the escapes \" \\ \n.
// A '#' at the start of a token begins a comment, so selectors such as Q#2 keep theirs.
#include <string>
#include <string_view>
#include <vector>

namespace pb::scenario {

struct Token {
    std::string text;  // unquoted and unescaped
    bool quoted = false;
    std::string raw;  // as written, for echoing the line back
};

struct ScriptLine {
    int number = 0;    // 1-based line in the file
    std::string text;  // the line without its comment and surrounding blanks
    std::vector<Token> tokens;
};

struct LexError {
    int line = 0;
    std::string why;
};

// The tokens of one line; throws ScriptError on bad quoting.
std::vector<Token> lexLine(std::string_view line);

// Every non-blank line of a script. Lines that do not lex are reported in `errors` and left out.
std::vector<ScriptLine> lexScript(std::string_view source, std::vector<LexError>& errors);

// Joins tokens back into source form, re-quoting those that were quoted.
std::string joinRaw(const std::vector<Token>& tokens, size_t from = 0, size_t to = std::string::npos);

}  // namespace pb::scenario
