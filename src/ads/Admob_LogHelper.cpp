/*
 * Builds names for ad steps and level progress and passes them through LogGAEvent to the current
 * engine's analytics, while Logging writes to the log instead.
 */
#include "ads/Admob_LogHelper.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/analytics/Analytics.h"

namespace pb {

void Admob_LogHelper::LogSender(AdmobEvents Log) {
    // A value without a name is dropped here, with no log line.
    if (auto name = admobEventName(Log)) LogGAEvent(*name);
}

void Admob_LogHelper::LogGAEvent(const std::string& log) {
    // Class-wide like the rest of the log; without a running session there is nowhere to send.
    if (Engine* engine = Engine::current()) sendAnalyticsEvent(*engine, log);
}

void Admob_LogHelper::MissionOrLevelStartedEventLog(const std::string& GameMode, int LevelNumber) {
    // GameMode goes in unchanged: "Easy" and level 3 give LevelStarted_Easy_Level_3.
    LogGAEvent("LevelStarted_" + GameMode + "_Level_" + std::to_string(LevelNumber));
}

void Admob_LogHelper::MissionOrLevelFailEventLog(const std::string& GameMode, int LevelNumber) {
    LogGAEvent("LevelFail_" + GameMode + "_Level_" + std::to_string(LevelNumber));
}

void Admob_LogHelper::MissionOrLevelCompletedEventLog(const std::string& GameMode, int LevelNumber) {
    LogGAEvent("LevelComplete_" + GameMode + "_Level_" + std::to_string(LevelNumber));
}

void Logging::Log(const std::string& message) { logLine(message); }

}  // namespace pb
