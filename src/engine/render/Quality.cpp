/*
 * Holds the table of quality presets and picks the starting one from the settings. The constructor
 * turns the setting's text into a level through levelFromText() and applies it with
 * setQualityLevel(), which copies the preset's row into the current values. Choosing a level
 * therefore overwrites whatever the single setters changed before.
 */
#include "engine/render/Quality.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace pb {

namespace {

constexpr std::array<QualityLevel, 5> kLevels{{
    {"Fastest", 0, 0.3f, 2},
    {"Fast", 20, 0.4f, 1},
    {"Simple", 40, 0.7f, 1},
    {"Good", 70, 1.0f, 0},
    {"Beautiful", 150, 1.5f, 0},
}};

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const QualityLevel> Quality::levels() { return kLevels; }

int Quality::levelFromText(std::string_view text) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Text that is wholly a number is judged as a number alone: "3" gives 3 and "9" gives 0, while
    // "3x" goes on to be compared with the names.
    if (ec == std::errc() && end == text.data() + text.size()) return n >= kLowest && n <= kHighest ? n : 0;
    for (size_t i = 0; i < kLevels.size(); ++i)
        if (sameText(text, kLevels[i].name)) return static_cast<int>(i) + 1;
    return 0;
}

Quality::Quality(Engine& engine) {
    Settings& s = engine.settings();
    int start = 4;
    if (auto text = s.get("quality.level")) {
        // kLevels[3] is level 4, the value `start` keeps here; change the two together.
        if (int l = levelFromText(*text)) start = l;
        else logf("quality.level: expected 1..5 or a level name, got \"{}\"; using {}", *text, kLevels[3].name);
    }
    setQualityLevel(start);
    std::string sleep = s.getString("quality.screen_sleep", "system");
    if (sameText(sleep, "never")) screenSleep_ = ScreenSleep::NeverSleep;
    else if (!sameText(sleep, "system")) logf("quality.screen_sleep: expected never or system, got \"{}\"", sleep);
}

bool Quality::setQualityLevel(int level) {
    // A level out of range leaves the current level and its values as they were.
    if (level < kLowest || level > kHighest) {
        logf("quality level {} does not exist (levels are {}..{})", level, kLowest, kHighest);
        return false;
    }
    const QualityLevel& q = kLevels[static_cast<size_t>(level - 1)];
    level_ = level;
    shadowDistance_ = q.shadowDistance;
    lodBias_ = q.lodBias;
    textureLimit_ = q.textureLimit;
    return true;
}

}  // namespace pb
