#pragma once
// Values as scenario scripts write, compare and print them.
//   literals: 3 (int), 0.5 / 1e3 (float), true / false, "text", 1,2 and 1,2,3 (vectors),
//   1,0,0,1 (colour); any other bare word is a string.
#include "engine/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pb::scenario {

struct Token;

// Throws ScriptError for a number (or a vector part) beyond the float range.
Value parseLiteral(const Token& token);
// The literal to compare `actual` with: against a string an unquoted token is taken as written,
// so that `expect name X == 42` compares text with text.
Value parseExpected(const Token& token, const Value& actual);
std::optional<int64_t> parseInteger(std::string_view text);  // the whole text, base 10
std::optional<double> parseNumber(std::string_view text);    // finite, the whole text
std::optional<float> parseFloat(std::string_view text);      // as parseNumber, within the float range
// 2, 3 (vectors) or 4 (colour) numbers, each within the float range.
std::optional<Value> parseVector(std::string_view text);
// Whether the text is written as a number ("1e400" is, "inf" is not), or as numbers between commas,
// whatever their range.
bool writtenAsNumber(std::string_view text);
bool writtenAsVector(std::string_view text);
std::optional<bool> parseBool(std::string_view text);

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Contains };
std::optional<CompareOp> parseCompareOp(std::string_view text);

// Floats match within 1e-5, absolute or relative to the larger magnitude.
bool nearlyEqual(double a, double b);

// Numbers compare as numbers (exactly when both are ints), vectors and colours component by
// component, strings exactly. An object, component or array compared with a string compares its
// printed form. `contains` is substring for strings and membership for arrays. Values that cannot
// be ordered fail every ordering; values of unrelated kinds are simply unequal.
bool compareValues(const Value& actual, CompareOp op, const Value& expected);

// Printed form for script output: strings quoted and escaped so that one value stays one line.
std::string formatValue(const Value& v);

}  // namespace pb::scenario
