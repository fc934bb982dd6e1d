/*
 * Checks how TOML settings files become flat dotted keys and which files are refused. Each test
 * works in a temporary folder of its process, writes a text there and loads it back by path. A
 * refused file has to leave the settings as they were and give a reason that names the path.
 */
#include "engine/core/Settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace pb;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side out of each other's folder.
    SettingsTest() : dir(fs::path(::testing::TempDir()) / ("settings_" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
    }
    ~SettingsTest() override { fs::remove_all(dir); }

    // Each call overwrites the same file, so a text has to be loaded before the next one is
    // written. The stream is a temporary, closed at the end of its statement, so the text is on
    // file before the path is returned.
    std::string write(const std::string& text) {
        std::ofstream(dir / "settings.toml", std::ios::binary) << text;
        return (dir / "settings.toml").string();
    }

    // A key of that many parts: dotted(3) gives k.k.k. The first part is always there, so even 0
    // gives k.
    static std::string dotted(int parts) {
        std::string key = "k";
        for (int i = 1; i < parts; ++i) key += ".k";
        return key;
    }

    fs::path dir;
    Settings settings;
};

TEST_F(SettingsTest, FlattensTablesIntoDottedKeys) {
    std::string why;
    ASSERT_TRUE(settings.loadFile(write("top = 1\n[rooms]\nserver = \"a.b.c\" # host.name\nport = 7000\n"
                                        "[ads.units]\nlist = [\"x\", \"y\"]\ninline = { deep.er = 1.5 }\n"),
                                  why))
        << why;
    EXPECT_EQ(settings.getInt("top"), 1);
    EXPECT_EQ(settings.getString("rooms.server"), "a.b.c");
    EXPECT_EQ(settings.getInt("rooms.port"), 7000);
    // An array becomes one string joined by commas, while an inline table adds its name and its
    // own dotted keys to the path.
    EXPECT_EQ(settings.getString("ads.units.list"), "x,y");
    EXPECT_DOUBLE_EQ(settings.getFloat("ads.units.inline.deep.er"), 1.5);
    EXPECT_TRUE(settings.loadFile((dir / "missing.toml").string(), why)) << "a missing file is no error";
}

// Keys nested past the limit are refused with their line, before the reader can recurse into them.
TEST_F(SettingsTest, RefusesKeysNestedTooDeep) {
    const int limit = Settings::kMaxKeyDepth;
    const struct {
        std::string text;
        int line;  // 0: accepted
    } cases[] = {
        {"x = 1\n" + dotted(50000) + " = 1\n", 2},
        {"x = 1\n" + dotted(limit + 1) + " = 1\n", 2},
        {dotted(limit) + " = 1\n", 0},
        {"[" + dotted(limit) + "]\nx = 1\n", 2},
        {"[" + dotted(limit - 1) + "]\nx = 1\n", 0},
        {"[[" + dotted(limit) + "]]\nx = 1\n", 1},
        {"[" + dotted(limit / 2) + "]\n\n" + dotted(limit / 2 + 1) + " = 1\n", 3},
        {"a = " + std::string(limit + 1, '[') + std::string(limit + 1, ']') + "\n", 1},
        {"a = " + std::string(limit, '[') + std::string(limit, ']') + "\n", 0},
        {"a = {" + dotted(limit) + " = 1}\n", 1},
        {"\"q\"." + dotted(limit) + " = 1\n", 1},
        // Dots inside strings and comments are no parts.
        {"s = \"" + dotted(5000) + "\"\nt = '" + dotted(5000) + "'\n# " + dotted(5000) + "\n", 0},
        {"m = \"\"\"\n" + dotted(5000) + "\n\"\"\"\n" + dotted(limit + 1) + " = 1\n", 4},
        {"e = \"\\\"" + dotted(5000) + "\"\n", 0},
    };
    for (const auto& c : cases) {
        // A new object for each case, so that an empty all() shows the refused file left nothing
        // behind.
        Settings s;
        std::string why;
        const std::string path = write(c.text);
        const bool loaded = s.loadFile(path, why);
        const std::string shown = c.text.substr(0, 60);
        if (c.line == 0) {
            EXPECT_TRUE(loaded) << shown << ": " << why;
            continue;
        }
        EXPECT_FALSE(loaded) << shown;
        EXPECT_NE(why.find(path), std::string::npos) << why;
        EXPECT_NE(why.find("(line " + std::to_string(c.line) + ")"), std::string::npos) << shown << ": " << why;
        // Holds for the key of 50000 parts as well, so the reason cannot quote the whole key.
        EXPECT_LT(why.size(), 200u + path.size());
        EXPECT_TRUE(s.all().empty()) << "a refused file changes nothing";
    }
}

TEST_F(SettingsTest, AFolderOrABadFileIsAnErrorNamingIt) {
    fs::create_directories(dir / "folder.toml");
    const fs::path huge = dir / "huge.toml";  // sparse: no time spent writing it
    std::ofstream(huge).put('#');
    // 64 << 20 is 67108864 bytes, so the file is a single byte over the limit.
    fs::resize_file(huge, (64u << 20) + 1);
    // Reading /dev/zero would never come to an end, so it has to be refused for its kind before
    // any reading.
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {(dir / "folder.toml").string(), "is a folder"},
        {write("key = \n"), "line 1"},
        {huge.string(), "larger than 64 MiB"},
        {"/dev/zero", "not a regular file"},
    };
    for (const auto& c : cases) {
        // Gives each refused load something to damage; setting the same key every round keeps the
        // expected count at 1.
        settings.set("kept", "yes");
        std::string why;
        EXPECT_FALSE(settings.loadFile(c.path, why)) << c.path;
        EXPECT_TRUE(why.starts_with(c.path + ": ")) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(settings.all().size(), 1u);
    }
}

}  // namespace
