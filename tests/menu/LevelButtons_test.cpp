// All nineteen level buttons of the menu, on a copy of the shipped data whose build holds some of
// the levels: a button whose scene is there starts it; one whose scene is missing (not in the
// build's list, or listed with no file) logs one line and leaves the menu as it was; one whose
// file is broken stays in the menu with no slider left behind.
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UISlider.h"
#include "menu/mainmenu.h"
#include "platform/device/Services.h"
#include "platform/device/TestDevice.h"
#include "platform/device/TestServices.h"
#include "shell/LevelCatalogue.h"
#include "support/AppRecordingAds.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

using namespace pb;
namespace fs = std::filesystem;

namespace {

enum class Build { Absent, Listed, Broken, Small, Shipped };

// Levels this build holds otherwise than shipped: a small stand-in, listed with no file, or a broken
// file. Every other level is as shipped: there when the shipped build lists it.
const std::map<std::string, Build>& extraScenes() {
    static const std::map<std::string, Build> m{
        {"dum2", Build::Small},  {"market", Build::Small},     {"_dum9", Build::Small},
        {"dum3", Build::Listed}, {"kancelare", Build::Listed}, {"dum1MPZahrada", Build::Broken},
    };
    return m;
}

// The scenes the shipped build lists.
const std::vector<std::string>& shippedScenes() {
    static const std::vector<std::string> list = [] {
        std::ifstream in(std::string(PAWBROOK_DATA) + "/scenes/catalogue.json");
        return nlohmann::json::parse(in).at("scenes").get<std::vector<std::string>>();
    }();
    return list;
}

// The shipped data, copied, with the extra levels' files written, emptied or removed as the
// build they stand for holds them, and each of them in the build's list.
const std::string& dataDir() {
    static const std::string dir = [] {
        const fs::path root = fs::temp_directory_path() / ("pb_levelbuttons_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::copy(PAWBROOK_DATA, root, fs::copy_options::recursive);
        std::vector<std::string> list = shippedScenes();
        for (const auto& [scene, build] : extraScenes()) {
            if (std::find(list.begin(), list.end(), scene) == list.end()) list.push_back(scene);
            const fs::path file = root / "scenes" / (scene + ".json");
            if (build == Build::Small) std::ofstream(file) << R"({"objects": [{"name": "Level )" << scene << R"("}]})";
            if (build == Build::Broken) std::ofstream(file) << R"({"objects": [)";
            if (build == Build::Listed) fs::remove(file);
        }
        std::ofstream(root / "scenes/catalogue.json") << nlohmann::json{{"scenes", list}}.dump();
        return root.string();
    }();
    return dir;
}

Build buildOf(std::string_view scene) {
    auto it = extraScenes().find(std::string(scene));
    if (it != extraScenes().end()) return it->second;
    const auto& list = shippedScenes();
    return std::find(list.begin(), list.end(), scene) != list.end() &&
                   fs::exists(fs::path(PAWBROOK_DATA) / "scenes" / (std::string(scene) + ".json"))
               ? Build::Shipped
               : Build::Absent;
}

int lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

class LevelButtons : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        EngineConfig c;
        c.dataDir = dataDir();
        e = std::make_unique<Engine>(c);
        ASSERT_TRUE(e->scenes().loadCatalogue());
        std::string error;
        ASSERT_TRUE(e->settings().loadFile(dataDir() + "/settings.toml", error)) << error;
        installDevice(*e, std::make_unique<TestDevice>());
        installService<LocalNotifications>(*e, std::make_unique<TestNotifications>());
        installService<RatePopup>(*e, std::make_unique<TestRatePopup>());
        installService<PhoneBridge>(*e, std::make_unique<TestPhoneBridge>());
        installService<ShareSheet>(*e, std::make_unique<TestShareSheet>());
        ads = pbtest::AppRecordingAds::install(*e);
        ASSERT_TRUE(e->scenes().loadSceneNow("menu"));
        frames(1);
        m = e->findObjectOfType<mainmenu>();
        ASSERT_NE(m, nullptr);
        m->play();
        m->playSceneSelection();
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e->frame(1.0 / 60);
    }

    pbtest::QuietLog quiet;
    std::unique_ptr<Engine> e;
    pbtest::AppRecordingAds* ads = nullptr;
    mainmenu* m = nullptr;
};

TEST_P(LevelButtons, StartsItsSceneOrStaysInTheMenu) {
    const LevelEntry* l = levelByNumber(GetParam());
    ASSERT_NE(l, nullptr);
    const Build build = buildOf(l->scene);
    const bool plays = build == Build::Small || build == Build::Shipped;
    ASSERT_EQ(m->zamky.size(), 19u);
    EXPECT_EQ(m->zamky[static_cast<size_t>(l->number - 1)]->activeSelf(),
              build == Build::Absent || build == Build::Listed)
        << "the lock shows exactly on a level that cannot start";

    e->prefs().setInt("single", 0);
    ads->calls.clear();
    Log::instance().clearHistory();
    ASSERT_TRUE(m->call(std::string(l->button)));
    frames(90);  // the overlay's step, the routine's wait and the load
    if (plays) {
        EXPECT_EQ(e->scenes().activeScene().name, l->scene);
        EXPECT_EQ(e->prefs().getInt("single"), 1);
        return;
    }
    EXPECT_EQ(e->scenes().activeScene().name, "menu");
    EXPECT_EQ(e->findObjectOfType<mainmenu>(), m) << "the same menu, not a fresh one";
    EXPECT_FALSE(m->loadingUI->gameObject()->activeSelf()) << "no slider left behind";
    EXPECT_FALSE(e->scenes().switchPending());
    EXPECT_EQ(e->scenes().asyncLoad(), nullptr);
    const std::string log = Log::instance().history();
    EXPECT_EQ(lines(log), 1) << log;
    EXPECT_NE(log.find(std::string(l->scene)), std::string::npos) << log;
    if (build == Build::Broken) return;  // the file was there: the level was tried
    EXPECT_EQ(e->prefs().getInt("single"), 0) << "nothing written";
    EXPECT_TRUE(ads->calls.empty()) << "no ad for a level that cannot start";
    // The menu goes on working: the page toggle still turns the pages.
    const int page = m->indexLevely;
    m->nextLevels();
    EXPECT_NE(m->indexLevely, page);
}

INSTANTIATE_TEST_SUITE_P(AllNineteen, LevelButtons, ::testing::Range(1, 20), [](const auto& info) {
    const LevelEntry* l = levelByNumber(info.param);
    return std::string(l->button) + "_" + (l->scene.front() == '_' ? "second" : "") +
           std::string(l->scene.substr(l->scene.front() == '_' ? 1 : 0));
});

}  // namespace
