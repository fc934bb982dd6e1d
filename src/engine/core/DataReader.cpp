/*
 * Turns JSON text into a tree and checks the values callers take from it. parseJsonText runs
 * QuickParser first and falls back to the library's SAX parser; both send their events to a
 * TreeBuilder, which hangs each value on the innermost open container and enforces the size
 * bounds. Reader and builder share one `reached` pointer, which has to be advanced before an event
 * so that a fault gets the right line and column. DataReader works on the finished tree: its
 * checks funnel into fail(), which throws, while the conversions they build on report failure by
 * return value.
 */
#include "engine/core/DataReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <unordered_set>
#include <vector>

namespace pb {

namespace {

// `depth` is how many more array levels may be opened; objects are never opened. With the depth of
// 2 that describeJson passes, [[1,[2]],3] becomes "[[1, [...]], 3]". Four elements per array and
// two levels bound both the output and the recursion.
void describeInto(const Json& j, int depth, std::string& out) {
    if (j.is_array()) {
        if (j.empty()) {
            out += "[]";
            return;
        }
        if (depth == 0) {
            out += "[...]";
            return;
        }
        out += '[';
        size_t shown = 0;
        for (const auto& e : j) {
            if (shown) out += ", ";
            // The separator is already written here, so five elements come out as "[1, 2, 3, 4,
            // ...]".
            if (shown == 4) {
                out += "...";
                break;
            }
            describeInto(e, depth - 1, out);
            ++shown;
        }
        out += ']';
    } else if (j.is_object()) {
        out += j.empty() ? "{}" : "{...}";
    } else if (j.is_string()) {
        out += quoteText(j.get_ref<const std::string&>());
    } else {
        out += j.dump();
    }
}

// Line and column (from 1) of the byte at `offset`.
std::string placeOf(std::string_view text, size_t offset) {
    // An offset past the end is clamped, so a fault at the end of the text still has a place. The
    // column counts bytes, not characters.
    size_t index = std::min(offset, text.size());
    size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + index, '\n'));
    size_t lineStart = text.rfind('\n', index == 0 ? 0 : index - 1);
    size_t column = lineStart == std::string_view::npos || index == 0 ? index + 1 : index - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Hands the text to the parser and remembers how far it has read, so that a fault found while
// building the tree has a place in the file.
struct TrackingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p = nullptr;
    // Points at the caller's pointer, so copies of the iterator all report to the same place.
    // After an advance it holds one past the last byte read.
    const char** reached = nullptr;

    reference operator*() const { return *p; }
    TrackingIterator& operator++() {
        *reached = ++p;
        return *this;
    }
    // Goes through the prefix form so that this way of advancing updates `reached` too.
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator& o) const { return p == o.p; }
};

// Builds the tree as the parser reads, within the bounds, refusing a key given twice.
class TreeBuilder {
public:
    // The text, label, reached pointer and error string are kept by reference or view, so they
    // must outlive the builder. It only reads `reached`; the parser in charge moves it.
    TreeBuilder(Json& root, std::string_view text, const std::string& label, const char* const& reached,
                std::string& error)
        : root_(root), text_(text), label_(label), reached_(reached), error_(error) {}

    // These are the events of the library's SAX interface, which QuickParser calls by the same
    // names. Returning false stops the parse, with `error_` already filled in.
    bool null() { return add(Json(nullptr)); }
    bool boolean(bool b) { return add(Json(b)); }
    bool number_integer(Json::number_integer_t v) { return add(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return add(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return add(Json(v)); }
    bool string(std::string& s) { return add(Json(std::move(s))); }
    bool binary(Json::binary_t&) { return fault("", "binary values are not JSON"); }
    bool start_object(size_t) { return open(Json(Json::value_t::object)); }
    bool start_array(size_t) { return open(Json(Json::value_t::array)); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Must be called with an object innermost, since it takes the members of the last frame. The
    // key is not a member until add() receives its value, so path() in a fault here names the
    // object and not the new key.
    bool key(std::string& k) {
        Frame& f = open_.back();
        auto& members = f.node->get_ref<Json::object_t&>();
        bool twice = false;
        if (f.keys) {
            twice = !f.keys->insert(k).second;
        } else {
            twice = std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.first == k; });
            // Small objects are searched; a large one keeps a set, so that no file costs quadratic time.
            if (!twice && members.size() >= 16) {
                // Reached at the 17th distinct key: the set takes the 16 existing members and the
                // new key, and from then on each key costs one insert.
                f.keys = std::make_unique<std::unordered_set<std::string>>();
                for (const auto& m : members) f.keys->insert(m.first);
                f.keys->insert(k);
            }
        }
        if (twice) return fault(path(), "duplicate key " + quoteText(k));
        if (members.size() >= kMaxObjectMembers)
            return fault(path(), "more than " + std::to_string(kMaxObjectMembers) + " keys in one object");
        // Held until the next add(). A container value takes it there before its own keys arrive,
        // so one pending key is enough at any nesting.
        key_ = std::move(k);
        return true;
    }

    bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception& e) {
        // The parser's own text, without its id and position: the position is given as line and
        // column, counted from the byte offset it reports.
        std::string message = e.what();
        if (message.rfind("[json.exception.", 0) == 0) {
            size_t close = message.find("] ");
            if (close != std::string::npos) message.erase(0, close + 2);
        }
        if (message.rfind("parse error", 0) == 0) {
            size_t colon = message.find(": ");
            if (colon != std::string::npos) message.erase(0, colon + 2);
        }
        // The library counts the bytes read, so the byte at fault is one before `position`; zero
        // stays at the start.
        error_ = label_ + ": not valid JSON: " + message + " at " + placeOf(text_, position == 0 ? 0 : position - 1);
        return false;
    }

private:
    struct Frame {
        // Points into the tree, inside the parent's own storage. It stays valid because a
        // container grows only while it is the innermost one, so a parent cannot reallocate until
        // this child is closed.
        Json* node;
        std::unique_ptr<std::unordered_set<std::string>> keys;  // only for large objects
    };

    // Scalars and new containers both come through here, so both count towards the value limit.
    // Exactly kMaxDataValues pass and the next one is refused. With nothing open, the value
    // becomes the root.
    bool add(Json&& v) {
        if (++values_ > kMaxDataValues)
            return fault("", "more than " + std::to_string(kMaxDataValues) + " values in one file");
        if (open_.empty()) {
            root_ = std::move(v);
            last_ = &root_;
            return true;
        }
        Json& top = *open_.back().node;
        // Room for a few at once: most containers are small, and each growth step would move them.
        if (top.is_array()) {
            auto& elements = top.get_ref<Json::array_t&>();
            // Tested before the push, so an array may hold exactly kMaxArrayLength elements.
            if (elements.size() >= kMaxArrayLength)
                return fault(path(), "more than " + std::to_string(kMaxArrayLength) + " elements in one array");
            if (elements.empty()) elements.reserve(4);
            elements.push_back(std::move(v));
            last_ = &elements.back();
        } else {
            auto& members = top.get_ref<Json::object_t&>();
            if (members.empty()) members.reserve(4);
            members.emplace_back(std::move(key_), std::move(v));
            last_ = &members.back().second;
        }
        return true;
    }

    bool open(Json&& container) {
        // The container is attached first, because the frame needs the address it has inside its
        // parent, which add() leaves in `last_`.
        if (!add(std::move(container))) return false;
        open_.push_back(Frame{last_, nullptr});
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    // Where the parser is: the keys and indices of the open containers.
    std::string path() const {
        // Relies on each open container being the last element of its parent, so the index is size
        // - 1 and the key is the last member's. With root, "layers", its first object and "states"
        // open, the three steps add "layers", "[0]" and ".states".
        std::string out;
        for (size_t i = 1; i < open_.size(); ++i) {
            const Json& parent = *open_[i - 1].node;
            if (parent.is_array()) {
                out += "[" + std::to_string(parent.size() - 1) + "]";
            } else {
                if (!out.empty()) out += '.';
                out += parent.get_ref<const Json::object_t&>().back().first;
            }
        }
        return out;
    }

    bool fault(const std::string& where, const std::string& what) {
        size_t offset = static_cast<size_t>(reached_ - text_.data());
        error_ = label_ + ": " + (where.empty() ? "" : where + ": ") + what + " at " +
                 placeOf(text_, offset == 0 ? 0 : offset - 1);
        return false;
    }

    Json& root_;
    std::string_view text_;
    const std::string& label_;
    const char* const& reached_;
    std::string& error_;
    std::vector<Frame> open_;
    Json* last_ = nullptr;
    std::string key_;
    size_t values_ = 0;
};

// Reads the common case of a data file quickly: well-formed JSON whose strings are printable
// ASCII with the short escapes. It feeds the same builder as the library's parser and gives the
// same values; on anything else, errors included, it says Unsure and the library's parser reads the
// file again from the start. Iterative, so nesting costs no stack.
class QuickParser {
public:
    // Done means the piece was read, Refused that the builder stopped and has set the error,
    // Unsure that this reader gives up without a message. Unsure may come after part of the tree
    // is built, so the caller must discard that tree.
    enum class Result { Done, Refused, Unsure };

    QuickParser(std::string_view text, const char*& reached)
        : p_(text.data()), end_(text.data() + text.size()), reached_(reached) {}

    // The outer loop reads one value, the inner loop what follows it, closing as many containers
    // as end there. For [[1],2], after 1 the inner loop closes the inner array, takes the comma
    // and breaks out to read 2.
    Result run(TreeBuilder& b) {
        // Open containers: true for an object.
        std::vector<bool> open;
        skipSpace();
        while (true) {
            // A value.
            if (p_ == end_) return Result::Unsure;
            char c = *p_;
            if (c == '{' || c == '[') {
                ++p_;
                reached_ = p_;
                bool isObject = c == '{';
                // size_t(-1) is the library's way of saying the number of elements is not known in
                // advance.
                if (!(isObject ? b.start_object(size_t(-1)) : b.start_array(size_t(-1)))) return Result::Refused;
                open.push_back(isObject);
                skipSpace();
                // An empty container is closed on the spot and then treated as a finished value.
                // This is the one place where a closing bracket may stand instead of a value: in
                // [1,] the bracket reaches scalar(), which answers Unsure.
                if (p_ != end_ && *p_ == (isObject ? '}' : ']')) {
                    ++p_;
                    reached_ = p_;
                    open.pop_back();
                    if (!(isObject ? b.end_object() : b.end_array())) return Result::Refused;
                } else if (isObject) {
                    if (Result r = key(b); r != Result::Done) return r;
                    continue;
                } else {
                    continue;
                }
            } else if (Result r = scalar(b); r != Result::Done) {
                return r;
            }
            // After a value: a separator, the end of containers, or the end of the text.
            while (true) {
                skipSpace();
                // Once the root value is complete only white space may follow; anything else is
                // left to the library to report.
                if (open.empty()) return p_ == end_ ? Result::Done : Result::Unsure;
                if (p_ == end_) return Result::Unsure;
                bool isObject = open.back();
                if (*p_ == ',') {
                    ++p_;
                    skipSpace();
                    // An object needs its next key read before the outer loop can go on to the
                    // value; a trailing comma therefore fails in key().
                    if (isObject)
                        if (Result r = key(b); r != Result::Done) return r;
                    break;
                }
                if (*p_ != (isObject ? '}' : ']')) return Result::Unsure;
                ++p_;
                reached_ = p_;
                open.pop_back();
                if (!(isObject ? b.end_object() : b.end_array())) return Result::Refused;
            }
        }
    }

private:
    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // A key and its colon, leaving the parser at the value.
    Result key(TreeBuilder& b) {
        if (p_ == end_ || *p_ != '"') return Result::Unsure;
        // `text_` is shared by keys and string values. The builder may move its contents away,
        // which does no harm because text() clears it first.
        if (!text(text_)) return Result::Unsure;
        // Set before the builder sees the key, so that a duplicate is placed at the key's closing
        // quote.
        reached_ = p_;
        if (!b.key(text_)) return Result::Refused;
        skipSpace();
        if (p_ == end_ || *p_ != ':') return Result::Unsure;
        ++p_;
        skipSpace();
        return Result::Done;
    }

    // A string at p_ (on its opening quote) into `out`.
    bool text(std::string& out) {
        out.clear();
        ++p_;
        // `start` marks a run of plain bytes not yet copied. Runs are appended whole, at an escape
        // or at the closing quote: for ab\ncd, "ab" goes in at the backslash, then the newline,
        // then "cd".
        const char* start = p_;
        while (true) {
            if (p_ == end_) return false;
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') break;
            // Raw control characters are errors in JSON, and bytes from 0x80 up need UTF-8
            // checking; both are left to the library.
            if (c < 0x20 || c >= 0x7F) return false;
            if (c != '\\') {
                ++p_;
                continue;
            }
            out.append(start, p_);
            if (++p_ == end_) return false;
            switch (*p_) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return false;  // \u and anything else: the library knows the rules
            }
            start = ++p_;
        }
        out.append(start, p_);
        ++p_;
        return true;
    }

    Result scalar(TreeBuilder& b) {
        char c = *p_;
        bool ok = true;
        if (c == '"') {
            if (!text(text_)) return Result::Unsure;
            reached_ = p_;
            ok = b.string(text_);
        } else if (c == 't' || c == 'f' || c == 'n') {
            std::string_view rest(p_, static_cast<size_t>(end_ - p_));
            std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
            // Only the word itself is compared. In "trueX" the literal is accepted here, and run()
            // then meets the X where a separator belongs and answers Unsure.
            if (rest.substr(0, word.size()) != word) return Result::Unsure;
            p_ += word.size();
            reached_ = p_;
            ok = c == 'n' ? b.null() : b.boolean(c == 't');
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            return number(b);
        } else {
            return Result::Unsure;
        }
        return ok ? Result::Done : Result::Refused;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, stored as the library stores it: a whole
    // number as unsigned (or signed when negative) while it fits, else as a double.
    Result number(TreeBuilder& b) {
        const char* start = p_;
        auto digits = [&] {
            const char* from = p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            return p_ - from;
        };
        bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return Result::Unsure;
        // A leading zero stands alone, so 01 is read as 0 and the 1 left over makes run() answer
        // Unsure.
        if (*p_ == '0') {
            ++p_;
        } else if (digits() == 0) {
            return Result::Unsure;
        }
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            whole = false;
            if (digits() == 0) return Result::Unsure;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            whole = false;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (digits() == 0) return Result::Unsure;
        }
        reached_ = p_;
        // strtoll, strtoull and strtod need a terminating zero, which a view into the text does
        // not promise.
        std::string token(start, p_);
        bool ok = false;
        if (whole) {
            // Cleared first because the conversions set errno on overflow but do not reset it. An
            // integer too large has not been given to the builder yet, so it falls through and is
            // stored as a double: 18446744073709551616, one above the unsigned maximum, takes that
            // way.
            errno = 0;
            char* stop = nullptr;
            if (negative) {
                long long v = std::strtoll(token.c_str(), &stop, 10);
                if (errno == 0) ok = b.number_integer(v);
            } else {
                unsigned long long v = std::strtoull(token.c_str(), &stop, 10);
                if (errno == 0) ok = b.number_unsigned(v);
            }
            if (errno == 0) return ok ? Result::Done : Result::Refused;
        }
        double d = std::strtod(token.c_str(), nullptr);
        if (!std::isfinite(d)) return Result::Unsure;  // the library reports the overflow
        return b.number_float(d, token) ? Result::Done : Result::Refused;
    }

    const char* p_;
    const char* end_;
    const char*& reached_;
    std::string text_;
};

// The shortest form that reads back to the same value, so a bound shows as "0.1" or "1", without
// the padding zeros of std::to_string.
std::string shortNumber(double d) { return fmt::format("{}", d); }

}  // namespace

// ---- files and text --------------------------------------------------------------------------

bool readTextFile(const std::string& path, std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) {
        error = "no such file " + path;
        return false;
    }
    if (!fs::is_regular_file(st)) {
        error = "cannot read " + path + ": not a regular file";
        return false;
    }
    // A failure to get the size is not fatal here; opening and reading below decide then.
    auto size = fs::file_size(path, ec);
    if (!ec && size > kMaxDataFileBytes) {
        error = "cannot read " + path + ": larger than " + std::to_string(kMaxDataFileBytes >> 20) + " MiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream buf;
    // Inserting an empty file sets the fail bit on `buf`, not on `in`, so an empty file succeeds
    // with empty text.
    buf << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path + ": read failed";
        return false;
    }
    text = std::move(buf).str();
    return true;
}

// On false `out` may hold a partly built tree and must not be used. A Refused result is final,
// since the library's parser would feed the same values to the same bounds.
bool parseJsonText(std::string_view text, const std::string& label, Json& out, std::string& error) {
    const char* reached = text.data();
    {
        TreeBuilder builder(out, text, label, reached, error);
        switch (QuickParser(text, reached).run(builder)) {
            case QuickParser::Result::Done: return true;
            case QuickParser::Result::Refused: return false;  // the tree's own bounds: `error` says why
            case QuickParser::Result::Unsure: break;
        }
    }
    // Anything the quick reader does not take, errors included, goes through the library's parser,
    // whose messages are the ones reported.
    out = nullptr;
    // The first attempt left this in the middle of the text. The builder is new as well, because
    // the old one's frames and counts belong to the discarded tree.
    reached = text.data();
    TreeBuilder builder(out, text, label, reached, error);
    TrackingIterator first{text.data(), &reached};
    TrackingIterator last{text.data() + text.size(), &reached};
    try {
        // The last two arguments make text after the root value an error and comments not allowed.
        return Json::sax_parse(first, last, &builder, nlohmann::detail::input_format_t::json, true, false);
    } catch (const Json::exception& e) {
        error = label + ": not valid JSON: " + e.what();
        return false;
    }
}

void freeJson(Json& j) {
    // Containers in the order they are found, parents before children; emptied in reverse, each
    // container's children are empty containers or plain values by the time it is cleared.
    std::vector<Json*> containers;
    if (j.is_array() || j.is_object()) containers.push_back(&j);
    // Walks by index because the list grows during the loop. The tree itself is not changed until
    // the list is complete, so the collected pointers hold. For [[1],[2]] the list is root, [1],
    // [2], and clearing runs [2], [1], root.
    for (size_t i = 0; i < containers.size(); ++i) {
        for (Json& child : *containers[i])
            if (child.is_array() || child.is_object()) containers.push_back(&child);
    }
    for (auto it = containers.rbegin(); it != containers.rend(); ++it) (*it)->clear();
    j = nullptr;
}

std::string describeJson(const Json& j) {
    std::string out;
    describeInto(j, 2, out);
    return out;
}

std::string quoteText(std::string_view s) {
    constexpr size_t kMax = 48;
    std::string text(s);
    bool cut = text.size() > kMax;
    if (cut) {
        // Text longer than kMax has a byte at index 48, the first to be dropped. If that is a
        // UTF-8 continuation byte the cut moves back to its lead byte: a two-byte character at 47
        // and 48 gives a cut at 47 and goes entirely.
        size_t n = kMax;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // whole UTF-8 characters
        text.resize(n);
    }
    // The replace handler puts a substitute character for invalid UTF-8, where the default would
    // throw while a message is being built.
    std::string out = Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    // Goes in before the closing quote, so the dots appear inside the quoted text.
    if (cut) out.insert(out.size() - 1, "...");
    return out;
}

bool isAssetName(std::string_view name) {
    // The set's length is given explicitly so that the zero byte is part of it; as a plain literal
    // it would end before that byte. Refusing a leading dot also rules out "." and "..".
    return !name.empty() && name.size() <= 200 && name[0] != '.' &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// ---- conversions -----------------------------------------------------------------------------

NumberFit toInt32(const Json& j, int32_t& out) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    // Has to come before the signed test: is_number_integer() is true for unsigned values too, and
    // reading a very large one as int64_t would not keep its value.
    if (j.is_number_unsigned()) {
        uint64_t v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(hi)) return NumberFit::Range;
        out = static_cast<int32_t>(v);
        return NumberFit::Ok;
    }
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v < lo || v > hi) return NumberFit::Range;
        out = static_cast<int32_t>(v);
        return NumberFit::Ok;
    }
    // A whole number written as a float is accepted: 3.0 gives 3, 3.5 is a Fraction and 1e10 is
    // out of Range. The bounds are tested before the cast, which is undefined for values that do
    // not fit.
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!std::isfinite(d)) return NumberFit::Range;
        if (d != std::trunc(d)) return NumberFit::Fraction;
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) return NumberFit::Range;
        out = static_cast<int32_t>(d);
        return NumberFit::Ok;
    }
    return NumberFit::NotNumber;
}

NumberFit toFloat(const Json& j, float& out) {
    if (!j.is_number()) return NumberFit::NotNumber;
    double d = j.get<double>();
    // Only magnitude is checked, so 1e39 is refused while 0.1 is rounded to the nearest float.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return NumberFit::Range;
    out = static_cast<float>(d);
    return NumberFit::Ok;
}

// On failure the leading elements of `out` may already be overwritten. Elements beyond the array's
// length keep what the caller put there, which colourFromJson relies on for alpha.
bool toFloats(const Json& j, size_t lo, size_t hi, std::array<float, 4>& out) {
    if (!j.is_array() || j.size() < lo || j.size() > hi || j.size() > out.size()) return false;
    for (size_t i = 0; i < j.size(); ++i)
        if (toFloat(j[i], out[i]) != NumberFit::Ok) return false;
    return true;
}

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool colourFromJson(const Json& j, Color& out) {
    // Starts opaque, so forms without alpha leave the fourth channel at 1.
    std::array<float, 4> ch{1, 1, 1, 1};
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Seven or nine characters leave three or four complete pairs after the '#', so the loop
        // never reads half a pair. "#FF8000" gives 255/255 = 1, 128/255 = about 0.502, 0, and
        // alpha 1.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        for (size_t i = 0; 1 + 2 * i < s.size(); ++i) {
            int hi = hexDigit(s[1 + 2 * i]), lo = hexDigit(s[2 + 2 * i]);
            if (hi < 0 || lo < 0) return false;
            ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
    } else {
        if (!toFloats(j, 3, 4, ch)) return false;
        for (float f : ch)
            if (f < 0 || f > 1) return false;
    }
    out = Color{ch[0], ch[1], ch[2], ch[3]};
    return true;
}

// ---- checks ----------------------------------------------------------------------------------

void DataReader::fail(std::string_view where, std::string_view what) const {
    std::string line = file_ + ": ";
    if (!where.empty()) line.append(where).append(": ");
    line.append(what);
    throw DataError(line);
}

void DataReader::expected(std::string_view where, std::string_view what, const Json& got) const {
    fail(where, "expected " + std::string(what) + ", got " + describeJson(got));
}

std::string DataReader::at(std::string_view where, std::string_view key) {
    // No leading dot at the top of the document, so a root key reads "layers" and not ".layers".
    if (where.empty()) return std::string(key);
    std::string out(where);
    out += '.';
    out += key;
    return out;
}

std::string DataReader::at(std::string_view where, size_t index) {
    return std::string(where) + "[" + std::to_string(index) + "]";
}

// Like array(), string() and name(), returns a reference into the caller's tree, valid only as
// long as that tree is.
const Json& DataReader::object(const Json& j, std::string_view where) const {
    if (!j.is_object()) expected(where, "an object", j);
    return j;
}

const Json& DataReader::array(const Json& j, std::string_view where) const {
    if (!j.is_array()) expected(where, "an array", j);
    return j;
}

const std::string& DataReader::string(const Json& j, std::string_view where) const {
    if (!j.is_string()) expected(where, "a string", j);
    return j.get_ref<const std::string&>();
}

const std::string& DataReader::name(const Json& j, std::string_view where) const {
    if (!j.is_string() || j.get_ref<const std::string&>().empty()) expected(where, "a non-empty string", j);
    return j.get_ref<const std::string&>();
}

bool DataReader::boolean(const Json& j, std::string_view where) const {
    if (!j.is_boolean()) expected(where, "true or false", j);
    return j.get<bool>();
}

double DataReader::number(const Json& j, std::string_view where, double lo, double hi, bool above) const {
    if (!j.is_number()) expected(where, "a number", j);
    double d = j.get<double>();
    // Written as negated comparisons so that a NaN, which compares false, would be refused. With
    // lo 0, hi 10 and `above`, the value 0 gives "expected a number above 0 up to 10, got 0".
    if (!(above ? d > lo : d >= lo) || !(d <= hi))
        expected(where,
                 "a number " + std::string(above ? "above " : "from ") + shortNumber(lo) +
                     (above ? " up to " : " to ") + shortNumber(hi),
                 j);
    return d;
}

int DataReader::integer(const Json& j, std::string_view where, int lo, int hi) const {
    int32_t v = 0;
    // A non-number, a fraction and a value outside the range all give the same message, whatever
    // NumberFit says. 3.0 passes as 3.
    if (toInt32(j, v) != NumberFit::Ok || v < lo || v > hi)
        expected(where, "a whole number within " + std::to_string(lo) + ".." + std::to_string(hi), j);
    return v;
}

Vec3 DataReader::vec3(const Json& j, std::string_view where) const {
    std::array<float, 4> f{};
    if (!toFloats(j, 3, 3, f)) expected(where, "a vector [x, y, z]", j);
    return Vec3(f[0], f[1], f[2]);
}

Color DataReader::colour(const Json& j, std::string_view where) const {
    Color c;
    // expected() does not return, so `c` has been filled whenever the return below is reached.
    if (!colourFromJson(j, c)) expected(where, "a colour " + std::string(kColourForms), j);
    return c;
}

namespace {
// "\"a\", \"b\" or \"c\"".
std::string quotedList(std::initializer_list<std::string_view> names) {
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) list += i + 1 == names.size() ? " or " : ", ";
        list += quoteText(names.begin()[i]);
    }
    return list;
}
}  // namespace

// The index follows the order of `names`, so a caller that maps it to an enum must list them in
// the matching order. The comparison is exact, case included, and a value that is not a string
// gets the same message as an unknown name.
size_t DataReader::choice(const Json& j, std::string_view where, std::initializer_list<std::string_view> names) const {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        for (size_t i = 0; i < names.size(); ++i)
            if (names.begin()[i] == s) return i;
    }
    expected(where, quotedList(names), j);
}

void DataReader::onlyKeys(const Json& j, std::string_view where, std::initializer_list<std::string_view> keys) const {
    // Checked first because items() also walks arrays, with indices as keys. The check stops at
    // the first unknown key in file order and does not require the listed keys to be present.
    object(j, where);
    for (const auto& item : j.items()) {
        if (std::find(keys.begin(), keys.end(), item.key()) != keys.end()) continue;
        fail(where, "unknown key " + quoteText(item.key()) + " (expected " + quotedList(keys) + ")");
    }
}

// A key whose value is null still gives a pointer, to a null Json; nullptr means the key is absent
// or `j` is not an object.
const Json* DataReader::find(const Json& j, std::string_view key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

}  // namespace pb
