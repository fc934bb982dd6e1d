/*
 * Checks what a device reports about its host and what it does with links, screenshots and
 * quitting. DesktopDevice takes its facts from the settings first and then from the system, and
 * writes its actions to the log; TestDevice merely records them. device(engine) hands out the
 * session's one device, and installDevice puts another in its place. The fixture clears the shared
 * log before each test because many checks rely on a line being absent.
 */
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "platform/device/DesktopDevice.h"
#include "platform/device/TestDevice.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace pb;

namespace {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { Log::instance().clearHistory(); }
    pbtest::QuietLog quiet_;
};

// The setting wins over the environment, and there LC_ALL comes before LC_MESSAGES and LANG.
// Region, encoding and modifier are dropped, so pt_BR.UTF-8@euro gives pt. C, POSIX or no variable
// at all means English, while an unlisted code such as xx is kept under the name Unknown.
TEST_F(DeviceTest, LanguageFromTheSettingOrTheEnvironment) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        const char* setting;  // nullptr: unset
        Env env;
        Language expected;
    } cases[] = {
        {nullptr, {{"LANG", "ru_RU.UTF-8"}}, {"Russian", "ru"}},
        {nullptr, {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {"French", "fr"}},
        {nullptr, {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "es_ES.UTF-8"}}, {"Spanish", "es"}},
        {nullptr, {{"LC_ALL", ""}, {"LANG", "pt_BR.UTF-8@euro"}}, {"Portuguese", "pt"}},
        {nullptr, {{"LANG", "C"}}, {"English", "en"}},
        {nullptr, {{"LANG", "POSIX"}}, {"English", "en"}},
        {nullptr, {}, {"English", "en"}},
        {nullptr, {{"LANG", "xx_YY"}}, {"Unknown", "xx"}},
        {nullptr, {{"LANG", "nn_NO.UTF-8"}}, {"Norwegian", "nb"}},
        {"ru", {{"LANG", "en_US.UTF-8"}}, {"Russian", "ru"}},
        {"Japanese", {{"LANG", "en_US.UTF-8"}}, {"Japanese", "ja"}},
        {"german", {}, {"German", "de"}},
        {"zh-CN", {}, {"Chinese", "zh"}},
        {"", {{"LANG", "it_IT.UTF-8"}}, {"Italian", "it"}},
    };
    for (const Case& c : cases) {
        Settings s;
        // A null setting is left unset, while an empty one is really stored; the last case shows
        // that an empty setting still lets the environment decide.
        if (c.setting) s.set("device.language", c.setting);
        Env env = c.env;
        // A variable that is absent gives nullopt and one that is present but empty gives an empty
        // string. Both have to fall through to the next variable, as the case with an empty LC_ALL
        // shows.
        Language got = detectLanguage(s, [&env](const char* name) -> std::optional<std::string> {
            auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
        EXPECT_EQ(got, c.expected) << (c.setting ? c.setting : "(no setting)") << " -> " << got.name << "/" << got.code;
    }
}

// Kilobytes are divided by 1024 and rounded down: 16318420 / 1024 is about 15935.96 and gives
// 15935. The label must match from the start of a line, so HugeMemTotal does not count, and a
// value that is no number gives no result.
TEST_F(DeviceTest, MemoryFromMeminfoOrTheSetting) {
    struct Case {
        const char* text;
        std::optional<int> mb;
    } cases[] = {
        {"MemTotal:       16318420 kB\nMemFree:         1000 kB\n", 15935},
        {"SwapTotal: 99 kB\nMemTotal: 2048 kB\n", 2},
        {"HugeMemTotal: 4096 kB\n", std::nullopt},
        {"MemFree: 1 kB\n", std::nullopt},
        {"MemTotal: lots\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(memTotalMegabytes(c.text), c.mb) << c.text;

    Engine engine;
    engine.settings().set("device.memory_mb", "3072");
    EXPECT_EQ(DesktopDevice(engine).memoryMegabytes(), 3072);
    // Without the setting the figure depends on the machine running the test, so only its sign can
    // be checked.
    Engine host;
    EXPECT_GT(DesktopDevice(host).memoryMegabytes(), 0) << "read from /proc/meminfo";
}

// Case does not matter, and an unset or unknown value falls back to wifi. Only the unknown one is
// reported in the log.
TEST_F(DeviceTest, ReachabilityFromTheSetting) {
    struct Case {
        const char* setting;
        Reachability expected;
    } cases[] = {
        {nullptr, Reachability::Wifi}, {"wifi", Reachability::Wifi}, {"carrier", Reachability::Carrier},
        {"none", Reachability::None},  {"NONE", Reachability::None}, {"5g", Reachability::Wifi},
    };
    for (const Case& c : cases) {
        Engine engine;
        if (c.setting) engine.settings().set("device.reachability", c.setting);
        EXPECT_EQ(DesktopDevice(engine).reachability(), c.expected) << (c.setting ? c.setting : "(unset)");
    }
    EXPECT_TRUE(
        Log::instance().contains("device.reachability: expected wifi, carrier or none, got \"5g\"; using wifi"));
    EXPECT_STREQ(reachabilityName(Reachability::Carrier), "carrier");
}

// The scheme is compared without regard to case, must stand at the very start and needs more than
// the bare "http:" after it to count as a link.
TEST_F(DeviceTest, OnlyHttpAndHttpsGoToTheDesktop) {
    struct Case {
        const char* url;
        bool desktop;
    } cases[] = {
        {"http://example.org/pawbrook", true},
        {"https://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@example.org", false},
        {"", false},
        {"http:", false},
        {"-https://x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isDesktopLink(c.url), c.desktop) << c.url;
}

TEST_F(DeviceTest, LinksAreLoggedAndHeadlessNothingLeaves) {
    Engine engine;  // headless
    DesktopDevice d(engine);
    std::vector<std::string> opened;
    // Replaces the real hand-over to the desktop, so the test can see what would be opened without
    // starting a browser.
    d.setDesktopOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    for (const char* url : {"https://example.org", "javascript:alert(1)"}) d.openLink(url);
    EXPECT_TRUE(Log::instance().contains("open link https://example.org\n"));
    EXPECT_TRUE(Log::instance().contains("open link javascript:alert(1)\n"));
    // Headless the device stops after logging, so even the javascript link is not reported as
    // refused; that check belongs to windowed sessions.
    EXPECT_FALSE(Log::instance().contains("refused link"));
    EXPECT_TRUE(opened.empty());
}

TEST_F(DeviceTest, InAWindowOtherSchemesAreRefused) {
    EngineConfig c;
    c.headless = false;
    Engine engine(c);
    DesktopDevice d(engine);
    std::vector<std::string> opened;
    d.setDesktopOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    struct Case {
        const char* url;
        bool handedOver;
    } cases[] = {{"http://example.org", true},   {"https://example.org/a?b=c", true}, {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false}, {"mailto:a@example.org", false},     {"", false}};
    for (const Case& k : cases) {
        // Log and list start empty for each link, or an earlier refusal could satisfy the check
        // for a later one.
        Log::instance().clearHistory();
        opened.clear();
        d.openLink(k.url);
        EXPECT_TRUE(Log::instance().contains("open link " + std::string(k.url) + "\n")) << k.url;
        // Each link is logged as a request first; a refusal is a second line on top of that, and
        // the opener is then not called.
        EXPECT_EQ(Log::instance().contains("refused link " + std::string(k.url) + "\n"), !k.handedOver) << k.url;
        EXPECT_EQ(opened.size(), k.handedOver ? 1u : 0u) << k.url;
    }
}

// A line break inside a link is logged as a question mark, so the rest of the link stays on the
// same log line.
TEST_F(DeviceTest, ALinkCannotForgeLogLines) {
    Engine engine;
    DesktopDevice(engine).openLink("https://x\nscreenshot /tmp/y");
    EXPECT_TRUE(Log::instance().contains("open link https://x?screenshot /tmp/y\n"));
    EXPECT_FALSE(Log::instance().contains("\nscreenshot"));
}

TEST_F(DeviceTest, ScreenshotsAndQuitting) {
    Engine engine;
    DesktopDevice d(engine);
    d.captureScreenshot("/tmp/shot.png");
    EXPECT_TRUE(Log::instance().contains("screenshot /tmp/shot.png\n"));
    EXPECT_FALSE(engine.quitRequested());
    // Quitting only raises a request on the engine, which the test can read back while the engine
    // goes on existing.
    d.quit();
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(DeviceTest, TheSessionUsesTheDesktopDeviceUntilAnotherIsInstalled) {
    Engine engine;
    engine.settings().set("device.memory_mb", "3072");
    Device& first = device(engine);
    EXPECT_NE(dynamic_cast<DesktopDevice*>(&first), nullptr);
    EXPECT_EQ(first.memoryMegabytes(), 3072);
    EXPECT_EQ(&device(engine), &first) << "made once per engine";

    auto made = std::make_unique<TestDevice>();
    // The reference is taken before the pointer is moved away. The object itself stays where it
    // is, as the address comparison below confirms, so the test can go on reading its records.
    TestDevice& fake = *made;
    fake.reachabilityFact = Reachability::None;
    EXPECT_EQ(&installDevice(engine, std::move(made)), &fake);
    // The device is asked for again because the install replaced the one behind the earlier
    // reference, which is not used from here on.
    Device& now = device(engine);
    ASSERT_EQ(&now, &fake);
    EXPECT_EQ(now.reachability(), Reachability::None);
    now.openLink("https://example.org");
    now.captureScreenshot("/tmp/shot.png");
    now.quit();
    EXPECT_EQ(fake.links, std::vector<std::string>{"https://example.org"});
    EXPECT_EQ(fake.screenshots, std::vector<std::string>{"/tmp/shot.png"});
    EXPECT_EQ(fake.quitCalls, 1);
    EXPECT_FALSE(engine.quitRequested()) << "the double only records";
    EXPECT_FALSE(Log::instance().contains("open link"));
}

TEST_F(DeviceTest, ADeviceInstalledFirstMeansNoDesktopOne) {
    Engine engine;
    engine.settings().set("device.reachability", "5g");  // the desktop device would log this
    // Installed before anything asks for a device, so the desktop one is never made and the odd
    // reachability value draws no warning.
    installDevice(engine, std::make_unique<TestDevice>());
    EXPECT_EQ(device(engine).language(), (Language{"English", "en"}));
    EXPECT_FALSE(Log::instance().contains("device.reachability"));
}

}  // namespace
