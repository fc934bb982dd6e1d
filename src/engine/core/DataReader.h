#pragma once
// Reading JSON data files (scenes, prefabs, the scene catalogue, animator graphs, render assets,
// sounds): one parser with the limits that keep a broken or hostile file from exhausting memory,
// and one set of checks, so that every file reports a fault the same way, in one line:
//
//   data/animators/dog.json: layers[0].states[1].length: expected a number above 0, got -1
//
// that is FILE: WHERE: what was expected, got what. WHERE is the place in the document, written as
// keys and indices ("layers[0].states[1]"); scene files put the object path first
// ("/Player: Mover.speed"). Pure and thread-safe.
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pb {

// Keys keep the order they were written in, so the first problem reported is the first in the file.
using Json = nlohmann::ordered_json;

// Bounds of one file. Memory stays within a few times the file's size: a file of the largest
// size cannot hold more values than these.
inline constexpr size_t kMaxDataFileBytes = 64u << 20;
inline constexpr size_t kMaxArrayLength = 100000;    // elements of one array
inline constexpr size_t kMaxDataValues = 1000000;    // values of every kind, containers included
inline constexpr size_t kMaxObjectMembers = 100000;  // keys of one JSON object

// The whole file. Errors: "no such file PATH", "cannot read PATH: reason".
bool readTextFile(const std::string& path, std::string& text, std::string& error);
// Parses within the bounds above; a key given twice in one object is an error. Errors:
//   "LABEL: not valid JSON: <what> at line L, column C"
//   "LABEL: WHERE: duplicate key \"speed\" at line L, column C"
bool parseJsonText(std::string_view text, const std::string& fileLabel, Json& out, std::string& error);

// Frees a tree leaves first, leaving `j` null. The library's own teardown moves the children of
// every container into a temporary stack, which costs more than reading a scene does.
void freeJson(Json& j);

// A short form of a JSON value for "got ..." in messages; bounded however large the value is.
std::string describeJson(const Json& j);
// A string as JSON shows it, cut to a readable length.
std::string quoteText(std::string_view s);
// Scene, prefab and asset names become file names: non-empty, no folders, not hidden.
bool isAssetName(std::string_view name);

// ---- conversions that never fail loudly -------------------------------------------------------

enum class NumberFit { Ok, NotNumber, Fraction, Range };
NumberFit toInt32(const Json& j, int32_t& out);
NumberFit toFloat(const Json& j, float& out);  // finite and within float range
// An array of lo..hi numbers (hi at most 4), each within float range.
bool toFloats(const Json& j, size_t lo, size_t hi, std::array<float, 4>& out);
// "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] with channels in 0..1; false when it is none of those.
bool colourFromJson(const Json& j, Color& out);
inline constexpr std::string_view kColourForms = "\"#RRGGBB\", \"#RRGGBBAA\", [r, g, b] or [r, g, b, a] from 0 to 1";

// ---- checks that name the place --------------------------------------------------------------

// A fault in a data file; what() is the whole line.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The checks of one file. Each returns the value or throws a DataError for "FILE: WHERE: ...";
// an empty WHERE is the document itself ("FILE: ...").
class DataReader {
public:
    explicit DataReader(std::string file) : file_(std::move(file)) {}
    const std::string& file() const { return file_; }

    [[noreturn]] void fail(std::string_view where, std::string_view what) const;
    // "expected <what>, got <value>".
    [[noreturn]] void expected(std::string_view where, std::string_view what, const Json& got) const;

    // Paths: at("layers", 2) is "layers[2]", at("layers[2]", "name") is "layers[2].name".
    static std::string at(std::string_view where, std::string_view key);
    static std::string at(std::string_view where, size_t index);

    const Json& object(const Json& j, std::string_view where) const;
    const Json& array(const Json& j, std::string_view where) const;
    const std::string& string(const Json& j, std::string_view where) const;  // any string
    const std::string& name(const Json& j, std::string_view where) const;    // a non-empty string
    bool boolean(const Json& j, std::string_view where) const;
    // A number within lo..hi; with `above`, lo itself is refused.
    double number(const Json& j, std::string_view where, double lo, double hi, bool above = false) const;
    int integer(const Json& j, std::string_view where, int lo, int hi) const;  // a whole number
    Vec3 vec3(const Json& j, std::string_view where) const;
    Color colour(const Json& j, std::string_view where) const;
    // One of the given names; returns its index.
    size_t choice(const Json& j, std::string_view where, std::initializer_list<std::string_view> names) const;
    // Every key of `j` (an object) must be one of `keys`.
    void onlyKeys(const Json& j, std::string_view where, std::initializer_list<std::string_view> keys) const;
    // A member of an object, or null.
    static const Json* find(const Json& j, std::string_view key);

private:
    std::string file_;
};

// Parses `text`, then runs body(reader, json); a fault of either becomes `error` and false.
template <typename F>
bool readData(std::string_view text, const std::string& fileLabel, std::string& error, F&& body) {
    Json j;
    if (!parseJsonText(text, fileLabel, j, error)) return false;
    try {
        DataReader reader(fileLabel);
        body(reader, static_cast<const Json&>(j));
        freeJson(j);
        return true;
    } catch (const DataError& e) {
        error = e.what();
        return false;
    }
}

}  // namespace pb
