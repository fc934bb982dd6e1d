#include "engine/core/Settings.h"

#include "engine/core/DataReader.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace pb {

namespace {

std::string scalarText(const toml::node& n);
std::string scalarText(const toml::node& n) {
    if (auto s = n.as_string()) return s->get();
    if (auto i = n.as_integer()) return std::to_string(i->get());
    if (auto f = n.as_floating_point()) {
        std::ostringstream o;
        o << f->get();
        return o.str();
    }
    if (auto b = n.as_boolean()) return b->get() ? "true" : "false";
    if (auto a = n.as_array()) {
        std::string out;
        for (auto&& e : *a) out += (out.empty() ? "" : ",") + scalarText(e);
        return out;
    }
    return "";
}

void flatten(const toml::table& t, const std::string& prefix, std::map<std::string, std::string, std::less<>>& out) {
    for (auto&& [k, v] : t) {
        std::string key = prefix.empty() ? std::string(k.str()) : prefix + "." + std::string(k.str());
        if (auto sub = v.as_table()) flatten(*sub, key, out);
        else out[key] = scalarText(v);
    }
}

// The TOML reader and the flattening below recurse once per table level, so a key of thousands of
// dotted parts would overflow the stack. This scan bounds the depth before the reader sees the
// text: it counts the parts of every key, table header and open inline table or array, skipping
// strings and comments. Values may count a part too many (1.5 reads as two), never too few.
class DepthScan {
public:
    DepthScan(std::string_view text, int limit) : text_(text), limit_(limit) {}
    // The line where the depth first passes the limit.
    std::optional<int> run();

private:
    bool word();  // a key part or a value read; true when that makes it too deep
    void newLine();
    void skipComment(size_t& i);
    void skipString(size_t& i);  // from its opening quote at i to its closing one
    void startHeader(size_t& i);
    bool endHeader(size_t& i);  // true when the header is too deep
    bool openNested();          // a '{' or '['; true when that makes it too deep
    void closeNested();
    void skipBare(size_t& i);

    std::string_view text_;
    int limit_;
    int line_ = 1;
    int header_ = 0;         // parts of the current [table] header
    std::vector<int> open_;  // what each open '{' or '[' adds
    int openSum_ = 0;
    int parts_ = 0;     // parts of the dotted run being read
    int keyParts_ = 0;  // parts of the key before the last '='
    bool afterDot_ = false;
    bool inHeader_ = false, arrayHeader_ = false;
    bool lineStart_ = true;
};

bool DepthScan::word() {
    parts_ = afterDot_ ? parts_ + 1 : 1;
    afterDot_ = false;
    return header_ + openSum_ + parts_ > limit_;
}

void DepthScan::newLine() {
    ++line_;
    parts_ = 0;
    afterDot_ = false;
    if (open_.empty()) keyParts_ = 0;
    lineStart_ = true;
}

void DepthScan::skipComment(size_t& i) {
    while (i + 1 < text_.size() && text_[i + 1] != '\n') ++i;
}

void DepthScan::skipString(size_t& i) {
    const char c = text_[i];
    const bool multi = text_.substr(i, 3) == std::string_view(c == '"' ? "\"\"\"" : "'''");
    const std::string_view close = multi ? text_.substr(i, 3) : text_.substr(i, 1);
    size_t j = i + close.size();
    while (j < text_.size() && text_.substr(j, close.size()) != close) {
        if (text_[j] == '\n') ++line_;
        if (c == '"' && text_[j] == '\\') ++j;  // an escape in a basic string
        ++j;
    }
    i = std::min(text_.size(), j + close.size()) - 1;
}

void DepthScan::startHeader(size_t& i) {
    inHeader_ = true;
    arrayHeader_ = i + 1 < text_.size() && text_[i + 1] == '[';
    if (arrayHeader_) ++i;
    header_ = 0;
    parts_ = 0;
}

bool DepthScan::endHeader(size_t& i) {
    header_ = parts_ + (arrayHeader_ ? 1 : 0);
    if (arrayHeader_ && i + 1 < text_.size() && text_[i + 1] == ']') ++i;
    inHeader_ = false;
    parts_ = 0;
    return header_ > limit_;
}

bool DepthScan::openNested() {
    open_.push_back(std::max(keyParts_, 1));
    openSum_ += open_.back();
    keyParts_ = 0;
    parts_ = 0;
    return header_ + openSum_ > limit_;
}

void DepthScan::closeNested() {
    if (!open_.empty()) {
        openSum_ -= open_.back();
        open_.pop_back();
    }
    parts_ = 0;
}

// A bare key or a value: runs to the next character of structure.
void DepthScan::skipBare(size_t& i) {
    while (i + 1 < text_.size() && std::string_view(" \t\r\n.#\"'[]{}=,").find(text_[i + 1]) == std::string_view::npos)
        ++i;
}

std::optional<int> DepthScan::run() {
    for (size_t i = 0; i < text_.size(); ++i) {
        char c = text_[i];
        if (c == '\n') {
            newLine();
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') continue;
        const bool atLineStart = lineStart_;
        lineStart_ = false;
        if (c == '#') {
            skipComment(i);
        } else if (c == '"' || c == '\'') {
            skipString(i);
            if (word()) return line_;
        } else if (c == '.') {
            afterDot_ = true;
        } else if (c == '[' && atLineStart && open_.empty()) {
            startHeader(i);
        } else if (c == ']' && inHeader_) {
            if (endHeader(i)) return line_;
        } else if (c == '{' || c == '[') {
            if (openNested()) return line_;
        } else if (c == '}' || c == ']') {
            closeNested();
        } else if (c == '=') {
            keyParts_ = parts_;
            parts_ = 0;
            afterDot_ = false;
        } else if (c == ',') {
            keyParts_ = 0;
            parts_ = 0;
            afterDot_ = false;
        } else {
            skipBare(i);
            if (word()) return line_;
        }
    }
    return std::nullopt;
}

std::optional<int> tooDeepAt(std::string_view text, int limit) { return DepthScan(text, limit).run(); }

}  // namespace

bool Settings::loadFile(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not a settings file";
        return false;
    }
    // Read as data files are, within their size limit.
    std::string text, why;
    if (!readTextFile(path, text, why)) {
        const std::string prefix = "cannot read " + path + ": ";
        error = path + ": cannot be read" + (why.starts_with(prefix) ? ": " + why.substr(prefix.size()) : "");
        return false;
    }
    if (auto line = tooDeepAt(text, kMaxKeyDepth)) {
        error = path + ": a key nested more than " + std::to_string(kMaxKeyDepth) + " levels deep (line " +
                std::to_string(*line) + ")";
        return false;
    }
    try {
        toml::table t = toml::parse(text, path);
        std::map<std::string, std::string, std::less<>> merged;
        flatten(t, "", merged);
        for (auto& [k, v] : merged) values_[k] = v;
        return true;
    } catch (const toml::parse_error& e) {
        std::ostringstream o;
        o << path << ": " << e.description() << " (line " << e.source().begin.line << ", column "
          << e.source().begin.column << ")";
        error = o.str();
        return false;
    }
}

std::string Settings::userFile() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/pawbrook/settings.toml";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/pawbrook/settings.toml";
    return "";
}

bool Settings::setAssignment(std::string_view a) {
    size_t eq = a.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    set(std::string(a.substr(0, eq)), std::string(a.substr(eq + 1)));
    return true;
}

std::optional<std::string> Settings::get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string Settings::getString(std::string_view key, std::string fallback) const {
    auto v = get(key);
    return v ? *v : fallback;
}

int Settings::getInt(std::string_view key, int fallback) const {
    auto v = get(key);
    if (!v) return fallback;
    char* end = nullptr;
    long r = std::strtol(v->c_str(), &end, 10);
    return (end && *end == 0 && !v->empty()) ? static_cast<int>(r) : fallback;
}

double Settings::getFloat(std::string_view key, double fallback) const {
    auto v = get(key);
    if (!v) return fallback;
    char* end = nullptr;
    double r = std::strtod(v->c_str(), &end);
    return (end && *end == 0 && !v->empty()) ? r : fallback;
}

bool Settings::getBool(std::string_view key, bool fallback) const {
    auto v = get(key);
    if (!v) return fallback;
    if (*v == "true" || *v == "1" || *v == "yes" || *v == "on") return true;
    if (*v == "false" || *v == "0" || *v == "no" || *v == "off") return false;
    return fallback;
}

}  // namespace pb
