/*
 * Cuts script text into lines and lines into tokens, for the runner to look up and parse. One
 * scanner serves both the single-line and the whole-script entry points; it throws on bad text,
 * which the first passes on to its caller and the second turns into an error entry before going on
 * with the next line. Each token keeps its decoded text beside its source spelling, so meaning and
 * echo stay separate.
 */
#include "engine/scenario/ScriptLexer.h"

#include "engine/scenario/ScriptError.h"

namespace pb::scenario {

namespace {

// Counting '\r' as blank lets files with CRLF line ends lex like those with LF.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Lexes one line; `codeEnd` receives where the comment (or the line) starts.
std::vector<Token> lex(std::string_view line, size_t& codeEnd) {
    // A NUL would cut every message that quotes the line short, and no script needs one.
    if (size_t nul = line.find('\0'); nul != std::string_view::npos)
        throw ScriptError("a NUL byte at column " + std::to_string(nul + 1));
    std::vector<Token> out;
    size_t i = 0;
    codeEnd = line.size();
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        // Seen only where a token would start: `Q #2` ends at the '#', while `Q#2` is one token.
        if (line[i] == '#') {
            codeEnd = i;
            break;
        }
        size_t start = i;
        Token t;
        if (line[i] == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    t.text.push_back(c);
                    continue;
                }
                // A backslash as the last character leaves the string unclosed, so the error below
                // covers it.
                if (i >= line.size()) break;
                char e = line[i++];
                switch (e) {
                    case '"': t.text.push_back('"'); break;
                    case '\\': t.text.push_back('\\'); break;
                    case 'n': t.text.push_back('\n'); break;
                    default: throw ScriptError(std::string("unknown escape \\") + e + " in a quoted string");
                }
            }
            if (!closed) throw ScriptError("unterminated quoted string");
            // Rejects text glued to a closing quote, such as `"a"b`, which would otherwise split
            // into two tokens without a blank between them.
            if (i < line.size() && !isBlank(line[i]))
                throw ScriptError("a closing quote must be followed by a space or the end of the line");
        } else {
            while (i < line.size() && !isBlank(line[i])) {
                if (line[i] == '"') throw ScriptError("a quote inside a word; quote the whole argument");
                t.text.push_back(line[i++]);
            }
        }
        // Taken from the source, so quotes and escapes stay: `"a b"` has the text a b but keeps
        // its quotes here.
        t.raw = std::string(line.substr(start, i - start));
        out.push_back(std::move(t));
    }
    while (codeEnd > 0 && isBlank(line[codeEnd - 1])) --codeEnd;
    return out;
}

}  // namespace

std::vector<Token> lexLine(std::string_view line) {
    size_t end = 0;
    return lex(line, end);
}

std::vector<ScriptLine> lexScript(std::string_view source, std::vector<LexError>& errors) {
    std::vector<ScriptLine> out;
    int number = 0;
    size_t pos = 0;
    // The test allows pos to equal the size, so the empty piece after a final newline is visited
    // too; it yields no tokens and adds nothing.
    while (pos <= source.size()) {
        size_t nl = source.find('\n', pos);
        std::string_view line = source.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Counted for blank, comment and faulty lines as well, so numbers match the file.
        ++number;
        try {
            size_t end = 0;
            auto tokens = lex(line, end);
            if (!tokens.empty()) {
                size_t begin = 0;
                while (begin < end && isBlank(line[begin])) ++begin;
                out.push_back({number, std::string(line.substr(begin, end - begin)), std::move(tokens)});
            }
        } catch (const ScriptError& e) {
            errors.push_back({number, e.what()});
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return out;
}

// Puts one space between tokens whatever the source had, and stops before `to` or at the last
// token. An empty quoted token still has its two quotes as raw text, so testing `out` is enough to
// place the separators.
std::string joinRaw(const std::vector<Token>& tokens, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < tokens.size() && i < to; ++i) {
        if (!out.empty()) out.push_back(' ');
        out += tokens[i].raw;
    }
    return out;
}

}  // namespace pb::scenario
