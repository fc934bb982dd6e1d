#include "engine/core/Settings.h"

#include <toml++/toml.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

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

}  // namespace

bool Settings::loadFile(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    try {
        toml::table t = toml::parse_file(path);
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
