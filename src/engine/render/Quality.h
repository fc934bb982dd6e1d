#pragma once
// Quality presets, levels 1..5:
//   1 Fastest    no shadows,   LOD bias 0.3, textures at a quarter
//   2 Fast       shadows 20 m, LOD bias 0.4, textures at half
//   3 Simple     shadows 40 m, LOD bias 0.7, textures at half
//   4 Good       shadows 70 m, LOD bias 1.0, full textures (the default)
//   5 Beautiful  shadows 150 m, LOD bias 1.5, full textures
// Choosing a level applies its preset; each value can then be changed on its own. The first level
// comes from the setting `quality.level` (a number or a name), and whether the screen may sleep
// from `quality.screen_sleep` ("never" or "system", the default).
#include "engine/core/Engine.h"

#include <span>
#include <string>
#include <string_view>

namespace pb {

enum class ScreenSleep { SystemSetting, NeverSleep };

struct QualityLevel {
    const char* name;
    float shadowDistance;
    float lodBias;
    int textureLimit;  // 0 full, 1 half, 2 quarter
};

class Quality : public EngineModule {
public:
    static constexpr int kLowest = 1;
    static constexpr int kHighest = 5;
    static std::span<const QualityLevel> levels();  // index 0 is level 1
    // 0 when the text is neither a level number nor a level's name (case-insensitive).
    static int levelFromText(std::string_view text);

    explicit Quality(Engine& engine);

    int level() const { return level_; }
    const char* levelName() const { return levels()[static_cast<size_t>(level_ - 1)].name; }
    // False (and a log line) outside 1..5.
    bool setQualityLevel(int level);

    float shadowDistance() const { return shadowDistance_; }
    void setShadowDistance(float d) { shadowDistance_ = d < 0 ? 0 : d; }
    float lodBias() const { return lodBias_; }
    void setLodBias(float b) { lodBias_ = b > 0 ? b : 0.01f; }
    int textureLimit() const { return textureLimit_; }
    void setTextureLimit(int limit) { textureLimit_ = limit < 0 ? 0 : (limit > 2 ? 2 : limit); }
    ScreenSleep screenSleep() const { return screenSleep_; }
    void setScreenSleep(ScreenSleep s) { screenSleep_ = s; }

private:
    int level_ = 4;
    float shadowDistance_ = 0;
    float lodBias_ = 1;
    int textureLimit_ = 0;
    ScreenSleep screenSleep_ = ScreenSleep::SystemSetting;
};

}  // namespace pb
