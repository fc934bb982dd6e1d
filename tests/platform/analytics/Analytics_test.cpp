/*
 * Checks how analytics events are turned into JSON lines, appended to a file and kept by the
 * session. An event passes from sendAnalyticsEvent through the engine's installed sink, which
 * writes a file when the analytics.file setting names one. The tests read that file back only
 * after a flush or after the writer or engine is gone, since a line may not be on disk earlier.
 */
#include "platform/analytics/Analytics.h"
#include "QuietLog.h"
#include "TempPath.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "platform/analytics/AnalyticsFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace pb;

namespace {

// A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AnalyticsTest, LinesAreJsonWithTheTimeAndTheEscapedName) {
    EXPECT_EQ(analyticsLine("AdmobInitialized", 1.5), R"({"t": 1.500, "event": "AdmobInitialized"})");
    EXPECT_EQ(analyticsLine("a \"quoted\"\nname", 0), R"({"t": 0.000, "event": "a \"quoted\"\nname"})");
}

TEST(AnalyticsTest, TheFileWriterAppendsEveryEventInOrder) {
    const std::string path = pbtest::uniqueTempPath("pb_analytics_writer", ".jsonl");
    std::filesystem::remove(path);
    // The temporary stream closes at the end of this statement, before the writer opens the file.
    // Its line must survive as the first one.
    std::ofstream(path) << "{\"t\": 0.000, \"event\": \"earlier\"}\n";
    {
        AnalyticsFileWriter writer(path);
        for (int i = 0; i < 100; ++i) writer.sendEvent("e" + std::to_string(i), i * 0.5);
        writer.flush();
        EXPECT_NE(readAll(path).find("\"e99\""), std::string::npos) << "written by flush";
        writer.sendEvent("last", 60);
    }
    std::istringstream lines(readAll(path));
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    // One earlier line, 100 from the loop and the last one make 102, so e99 sits at index 100 with
    // time 99 * 0.5 = 49.5.
    ASSERT_EQ(got.size(), 102u);
    EXPECT_EQ(got[0], R"({"t": 0.000, "event": "earlier"})");
    EXPECT_EQ(got[1], R"({"t": 0.000, "event": "e0"})");
    EXPECT_EQ(got[100], R"({"t": 49.500, "event": "e99"})");
    EXPECT_EQ(got[101], R"({"t": 60.000, "event": "last"})");
}

TEST(AnalyticsTest, TheSessionWritesToTheSettingsFileAndKeepsEveryName) {
    pbtest::QuietLog quiet;
    const std::string path = pbtest::uniqueTempPath("pb_analytics_session", ".jsonl");
    std::filesystem::remove(path);
    {
        Engine engine;
        engine.settings().set("analytics.file", path);
        sendAnalyticsEvent(engine, "one");
        engine.frame(0.1);
        sendAnalyticsEvent(engine, "two");
        EXPECT_EQ(analyticsEventsSent(engine), (std::vector<std::string>{"one", "two"}));
    }
    EXPECT_EQ(readAll(path), "{\"t\": 0.000, \"event\": \"one\"}\n{\"t\": 0.100, \"event\": \"two\"}\n");
}

TEST(AnalyticsTest, WithoutTheSettingNothingIsWritten) {
    Engine engine;
    sendAnalyticsEvent(engine, "kept");
    EXPECT_EQ(analyticsEventsSent(engine), std::vector<std::string>{"kept"});
    // The new sink sees only what is sent after it is installed, so "kept" is not among its
    // events.
    auto& recorder = static_cast<RecordingAnalytics&>(installAnalytics(engine, std::make_unique<RecordingAnalytics>()));
    sendAnalyticsEvent(engine, "recorded");
    EXPECT_EQ(recorder.events, std::vector<std::string>{"recorded"});
}

}  // namespace
