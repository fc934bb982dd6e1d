/*
 * Reads script tokens into typed values, compares them with values from the game and prints them
 * back. A literal is tried as one form after another, from boolean to plain string, and the first
 * that fits decides its kind. Comparison then picks a rule from the kinds of both sides: numbers,
 * booleans, strings, vectors and colours, or the printed form of a reference. The number readers
 * build on each other, and the writtenAs checks tell a number that is too large from a word, so
 * the first is an error and the second a string.
 */
#include "engine/scenario/ScriptValue.h"

#include "engine/scenario/ScriptError.h"
#include "engine/scenario/ScriptLexer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace pb::scenario {

namespace {

// Serves as both the absolute and the relative limit in nearlyEqual.
constexpr double kTolerance = 1e-5;

// Booleans are left out, so true does not compare equal to 1.
std::optional<double> numberOf(const Value& v) {
    if (auto i = v.getIf<int32_t>()) return *i;
    if (auto f = v.getIf<float>()) return *f;
    return std::nullopt;
}

// The components of a vector or colour, so that all three compare by one rule.
std::optional<std::vector<float>> componentsOf(const Value& v) {
    if (auto x = v.getIf<Vec2>()) return std::vector<float>{x->x, x->y};
    if (auto x = v.getIf<Vec3>()) return std::vector<float>{x->x, x->y, x->z};
    if (auto x = v.getIf<Color>()) return std::vector<float>{x->r, x->g, x->b, x->a};
    return std::nullopt;
}

// Applies the operator exactly; any tolerance has to be dealt with by the caller first. Contains
// has no meaning for ordering and gives false.
template <typename T>
bool ordered(const T& a, CompareOp op, const T& b) {
    switch (op) {
        case CompareOp::Equal: return a == b;
        case CompareOp::NotEqual: return a != b;
        case CompareOp::Less: return a < b;
        case CompareOp::LessEqual: return a <= b;
        case CompareOp::Greater: return a > b;
        case CompareOp::GreaterEqual: return a >= b;
        case CompareOp::Contains: return false;
    }
    return false;
}

bool compareNumbers(const Value& a, CompareOp op, const Value& b) {
    auto ia = a.getIf<int32_t>();
    auto ib = b.getIf<int32_t>();
    // Two ints skip the tolerance: 1000000 and 1000001 differ as ints, but if either side is a
    // float the allowed gap is about 10 and they count as equal.
    if (ia && ib) return ordered(*ia, op, *ib);
    double x = *numberOf(a), y = *numberOf(b);
    // Near-equal numbers are settled here, so 1.000001 > 1 is false and 1.000001 <= 1 is true,
    // keeping the six operators consistent with one another.
    if (nearlyEqual(x, y)) {
        return op == CompareOp::Equal || op == CompareOp::LessEqual || op == CompareOp::GreaterEqual;
    }
    return ordered(x, op, y);
}

// For kinds without an order: <, <=, > and >= give false even when the values are equal.
bool equalOnly(bool equal, CompareOp op) {
    if (op == CompareOp::Equal) return equal;
    if (op == CompareOp::NotEqual) return !equal;
    return false;
}

// Kinds a script cannot write as a literal, so they are compared through their printed form. None
// is included so that an empty value can be matched by its text too.
bool isReferenceLike(Kind k) {
    return k == Kind::Object || k == Kind::Component || k == Kind::Array || k == Kind::None;
}

// Escapes the same three characters that the lexer decodes, so the printed string can be pasted
// back into a script.
void appendQuoted(std::string& out, const std::string& s) {
    out.push_back('"');
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

}  // namespace

std::optional<int64_t> parseInteger(std::string_view text) {
    // std::from_chars does not accept a leading plus, so it is removed first.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Requires the whole text to be used, so "12x" is refused, as is a number past the 64-bit
    // range.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<double> parseNumber(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // std::from_chars also reads "inf" and "nan"; the finite test turns them away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool writtenAsNumber(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    // Demands a digit, so the word "inf" is not mistaken for a number.
    if (text.find_first_of("0123456789") == std::string_view::npos) return false;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Out of range still counts as written like a number, which is how "1e400" is told from a
    // word.
    return (ec == std::errc() || ec == std::errc::result_out_of_range) && end == text.data() + text.size();
}

std::optional<float> parseFloat(std::string_view text) {
    auto n = parseNumber(text);
    // Checked before the cast: 1e39 is a valid double but does not fit a float.
    if (!n || std::fabs(*n) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*n);
}

bool writtenAsVector(std::string_view text) {
    if (text.find(',') == std::string_view::npos) return false;
    for (size_t pos = 0;;) {
        size_t comma = text.find(',', pos);
        // An empty part is not a number, so "1,,2" and "1,2," both fail.
        if (!writtenAsNumber(text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos)))
            return false;
        if (comma == std::string_view::npos) return true;
        pos = comma + 1;
    }
}

std::optional<Value> parseVector(std::string_view text) {
    std::vector<float> parts;
    size_t pos = 0;
    while (true) {
        size_t comma = text.find(',', pos);
        auto n = parseFloat(text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
        if (!n) return std::nullopt;
        parts.push_back(*n);
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    // The count alone picks the type, so 1,0,0,1 is a colour and a single number or five of them
    // give nothing.
    switch (parts.size()) {
        case 2: return Value(Vec2(parts[0], parts[1]));
        case 3: return Value(Vec3(parts[0], parts[1], parts[2]));
        case 4: return Value(Color{parts[0], parts[1], parts[2], parts[3]});
        default: return std::nullopt;
    }
}

std::optional<bool> parseBool(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

Value parseLiteral(const Token& token) {
    const std::string& t = token.text;
    // Quoting switches off the other forms: "42" and "true" stay strings.
    if (token.quoted) return Value(t);
    if (auto b = parseBool(t)) return Value(*b);
    // A point or exponent skips the integer attempt, so 3 is an int while 3.0 and 3e2 are floats.
    bool floatForm = t.find_first_of(".eE") != std::string::npos;
    if (!floatForm) {
        if (auto i = parseInteger(t)) {
            if (*i >= INT32_MIN && *i <= INT32_MAX) return Value(static_cast<int32_t>(*i));
            // Whole numbers past 32 bits become floats and may lose low digits: 3000000000 is
            // stored this way.
            return Value(static_cast<float>(*i));
        }
    }
    if (auto n = parseFloat(t)) return Value(*n);
    const auto parts = std::count(t.begin(), t.end(), ',') + 1;
    // The part count is tested too, so five numbers between commas are treated as a plain string
    // and not as a vector out of range.
    const bool vectorForm = parts >= 2 && parts <= 4 && writtenAsVector(t);
    if (vectorForm)
        if (auto v = parseVector(t)) return *v;
    // Past the float range a number would be stored as infinity.
    if (vectorForm || writtenAsNumber(t)) throw ScriptError("'" + t + "' is beyond the float range (about ±3.4e38)");
    return Value(t);
}

Value parseExpected(const Token& token, const Value& actual) {
    // A string such as "007" must be matched as typed; read as a literal it would become the int
    // 7.
    if (actual.kind() == Kind::String) return Value(token.text);
    return parseLiteral(token);
}

std::optional<CompareOp> parseCompareOp(std::string_view text) {
    if (text == "==") return CompareOp::Equal;
    if (text == "!=") return CompareOp::NotEqual;
    if (text == "<") return CompareOp::Less;
    if (text == "<=") return CompareOp::LessEqual;
    if (text == ">") return CompareOp::Greater;
    if (text == ">=") return CompareOp::GreaterEqual;
    if (text == "contains") return CompareOp::Contains;
    return std::nullopt;
}

bool nearlyEqual(double a, double b) {
    double d = std::fabs(a - b);
    // The absolute limit governs values near zero and the relative one large values: 1000 and
    // 1000.005 match because the allowed gap there is about 0.01. A NaN matches nothing, as its
    // comparisons are false.
    return d <= kTolerance || d <= kTolerance * std::max(std::fabs(a), std::fabs(b));
}

bool compareValues(const Value& actual, CompareOp op, const Value& expected) {
    if (op == CompareOp::Contains) {
        if (auto s = actual.getIf<std::string>()) {
            auto needle = expected.getIf<std::string>();
            // A needle that is not a string, such as a bare 42, is searched for by its printed
            // form.
            return s->find(needle ? *needle : expected.toString()) != std::string::npos;
        }
        // Elements are tested with the Equal rule through recursion, so floats in an array match
        // within the tolerance.
        if (auto a = actual.getIf<ValueArray>())
            return std::any_of(a->begin(), a->end(),
                               [&](const Value& e) { return compareValues(e, CompareOp::Equal, expected); });
        return false;
    }
    // Comes before the checks for matching kinds so that an int and a float can be compared with
    // each other.
    if (numberOf(actual) && numberOf(expected)) return compareNumbers(actual, op, expected);
    if (auto a = actual.getIf<bool>(), b = expected.getIf<bool>(); a && b) return equalOnly(*a == *b, op);
    if (auto a = actual.getIf<std::string>(), b = expected.getIf<std::string>(); a && b) return ordered(*a, op, *b);
    auto ca = componentsOf(actual), cb = componentsOf(expected);
    if (ca && cb) {
        // Different sizes are unequal at once, which also keeps the loop from reading past the
        // shorter list.
        bool equal = ca->size() == cb->size();
        for (size_t i = 0; equal && i < ca->size(); ++i) equal = nearlyEqual((*ca)[i], (*cb)[i]);
        return equalOnly(equal, op);
    }
    // Works in one direction only: the reference is the actual value and the string is what the
    // script expects.
    if (isReferenceLike(actual.kind()) && expected.kind() == Kind::String)
        return equalOnly(actual.toString() == *expected.getIf<std::string>(), op);
    // Unrelated kinds satisfy != and fail the other operators.
    return equalOnly(false, op);
}

std::string formatValue(const Value& v) {
    std::string out;
    if (auto s = v.getIf<std::string>()) {
        appendQuoted(out, *s);
        return out;
    }
    if (auto a = v.getIf<ValueArray>()) {
        out.push_back('[');
        for (size_t i = 0; i < a->size(); ++i) {
            if (i) out += ", ";
            // Recursion quotes strings inside arrays too, giving for example [1, "a"], so a comma
            // within an element cannot be taken for a separator.
            out += formatValue((*a)[i]);
        }
        return out + "]";
    }
    return v.toString();
}

}  // namespace pb::scenario
