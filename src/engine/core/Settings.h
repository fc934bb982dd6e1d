#pragma once
// Settings: data/settings.toml, then the user's $XDG_CONFIG_HOME/pawbrook/settings.toml, then
// --set key=value. Keys are dotted paths ("device.language"); values are kept as text.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pb {

class Settings {
public:
    // The most levels a key may have, counting its dotted parts, its table header and the inline
    // tables and arrays around it.
    static constexpr int kMaxKeyDepth = 64;

    // Merges a TOML file; tables flatten into dotted keys. A missing file is not an error; a bad
    // one (a folder, one that does not parse, a key nested past kMaxKeyDepth) returns false with
    // the reason and the line in `error` and changes nothing.
    bool loadFile(const std::string& path, std::string& error);
    static std::string userFile();  // $XDG_CONFIG_HOME/pawbrook/settings.toml or ~/.config/...

    void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
    // "key=value"; false when there is no '=' or the key is empty.
    bool setAssignment(std::string_view assignment);

    bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
    std::optional<std::string> get(std::string_view key) const;
    std::string getString(std::string_view key, std::string fallback = "") const;
    int getInt(std::string_view key, int fallback = 0) const;
    double getFloat(std::string_view key, double fallback = 0) const;
    bool getBool(std::string_view key, bool fallback = false) const;
    const std::map<std::string, std::string, std::less<>>& all() const { return values_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace pb
