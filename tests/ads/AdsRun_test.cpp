// The game run as a player would start it, with the ad settings given on the command line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int status;
    std::string output;  // standard output and error
};

// Runs the game through the shell and collects its output. The arguments are pasted in as shell
// text, so callers put the spaces between options themselves.
GameRun runGame(const std::string& args) {
    const std::string command =
        std::string(PAWBROOK_EXE) + " --headless --data " + PAWBROOK_DATA + " " + args + " 2>&1";
    // A status of -1 stays in place if the process could not be started, so a check for 0 fails in
    // that case too.
    GameRun r{-1, {}};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    // This is the wait status, not the bare exit code; 0 means a normal exit with code 0. The pipe
    // has been read to its end first, so the game cannot block on a full pipe.
    r.status = pclose(p);
    return r;
}

// A file that cannot be opened reads as an empty string, so the searches on it fail and print
// nothing.
std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AdsRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              (std::string("pb_ads_run_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // The directory is named after the test and is not deleted afterwards, so events and
        // preferences of an earlier run have to go first.
        fs::remove(dir / "events.jsonl");
        fs::remove(dir / "prefs.sqlite");
    }
    std::string script(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before its path is handed out.
        std::ofstream(dir / "run.scn") << text;
        return (dir / "run.scn").string();
    }
    fs::path dir;
};

TEST_F(AdsRunTest, ARefusedSimulationFileIsOneLineAndEveryAdFailsToLoad) {
    // The fill is a word, neither a boolean nor a number, and the message expected below names its
    // full key.
    std::ofstream(dir / "bad.toml") << "[units.interstitial]\nHigh = { unit = \"u\", fill = \"often\" }\n";
    // The last two steps load another scene, showing that the game carries on after the settings
    // were refused.
    const std::string scn = script(
        "spawn AdManager\n"
        "wait 1\n"
        "call type:AdmobAdsManager AdmobAdsManager.LoadInterstitialAd\n"
        "wait 2\n"
        "expect analytics contains Admob_iAd_NoInventery_L_Ecpm\n"
        "expect analytics contains Admob_AB_NoInventory_L_Ecpm\n"
        "expect analytics contains Admob_riAd_NoInventery_L_Ecpm\n"
        "expect field type:AdmobAdsManager AdmobAdsManager.ZorvexAds == true\n"
        "expect field type:AdmobAdsManager AdmobAdsManager.iAdStatus == NoInventory\n"
        "load hall\n"
        "expect scene == hall\n");
    const GameRun r = runGame("--prefs " + (dir / "prefs.sqlite").string() +
                              " --seed 1 --set ads.simulation=" + (dir / "bad.toml").string() + " --script " + scn);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string line = "ads simulation: " + (dir / "bad.toml").string() +
                             ": units.interstitial.High.fill: expected true, false or a fill probability from 0 to 1";
    EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Error loading Ad Unit: sim-zorvex-interstitial"), std::string::npos) << r.output;
}

TEST_F(AdsRunTest, TheAnalyticsFileReceivesTheManagersEvents) {
    const std::string scn = script("spawn AdManager\nwait 1\nexpect analytics contains AdmobInitialized\n");
    const GameRun r = runGame("--prefs " + (dir / "prefs.sqlite").string() +
                              " --seed 1 --set analytics.file=" + (dir / "events.jsonl").string() + " --script " + scn);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string written = readAll(dir / "events.jsonl");
    // The closing brace and newline in the search text require the event name to be the last field
    // on its line.
    EXPECT_NE(written.find("\"event\": \"AdmobInitializing\"}\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\"event\": \"Zorvex_Ads_initialization_complete\"}\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\"event\": \"Admob_rAd_Loaded_H_Ecpm\"}\n"), std::string::npos) << written;
}

}  // namespace
