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
std::optional<int> tooDeepAt(std::string_view text, int limit) {
    int line = 1;
    int header = 0;         // parts of the current [table] header
    std::vector<int> open;  // what each open '{' or '[' adds
    int openSum = 0;
    int parts = 0;     // parts of the dotted run being read
    int keyParts = 0;  // parts of the key before the last '='
    bool afterDot = false;
    bool inHeader = false, arrayHeader = false;
    bool lineStart = true;
    auto word = [&] {
        parts = afterDot ? parts + 1 : 1;
        afterDot = false;
        return header + openSum + parts > limit;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            parts = 0;
            afterDot = false;
            if (open.empty()) keyParts = 0;
            lineStart = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') continue;
        const bool atLineStart = lineStart;
        lineStart = false;
        if (c == '#') {
            while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
        } else if (c == '"' || c == '\'') {
            const bool multi = text.substr(i, 3) == std::string_view(c == '"' ? "\"\"\"" : "'''");
            const std::string_view close = multi ? text.substr(i, 3) : text.substr(i, 1);
            size_t j = i + close.size();
            while (j < text.size() && text.substr(j, close.size()) != close) {
                if (text[j] == '\n') ++line;
                if (c == '"' && text[j] == '\\') ++j;  // an escape in a basic string
                ++j;
            }
            i = std::min(text.size(), j + close.size()) - 1;
            if (word()) return line;
        } else if (c == '.') {
            afterDot = true;
        } else if (c == '[' && atLineStart && open.empty()) {
            inHeader = true;
            arrayHeader = i + 1 < text.size() && text[i + 1] == '[';
            if (arrayHeader) ++i;
            header = 0;
            parts = 0;
        } else if (c == ']' && inHeader) {
            header = parts + (arrayHeader ? 1 : 0);
            if (arrayHeader && i + 1 < text.size() && text[i + 1] == ']') ++i;
            inHeader = false;
            parts = 0;
            if (header > limit) return line;
        } else if (c == '{' || c == '[') {
            open.push_back(std::max(keyParts, 1));
            openSum += open.back();
            keyParts = 0;
            parts = 0;
            if (header + openSum > limit) return line;
        } else if (c == '}' || c == ']') {
            if (!open.empty()) {
                openSum -= open.back();
                open.pop_back();
            }
            parts = 0;
        } else if (c == '=') {
            keyParts = parts;
            parts = 0;
            afterDot = false;
        } else if (c == ',') {
            keyParts = 0;
            parts = 0;
            afterDot = false;
        } else {
            // A bare key or a value: runs to the next character of structure.
            while (i + 1 < text.size() &&
                   std::string_view(" \t\r\n.#\"'[]{}=,").find(text[i + 1]) == std::string_view::npos)
                ++i;
            if (word()) return line;
        }
    }
    return std::nullopt;
}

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
