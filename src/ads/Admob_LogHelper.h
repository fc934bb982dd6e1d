#pragma once
// The ad event log: each waterfall step as a named analytics event, free-form named events, and
// three level-progress events nothing in the game sends. Sent through the session's analytics.
#include "ads/AdmobEvents.h"

#include <string>

namespace pb {

class Admob_LogHelper {
public:
    static void LogSender(AdmobEvents Log);
    static void LogGAEvent(const std::string& log);
    static void MissionOrLevelStartedEventLog(const std::string& GameMode, int LevelNumber);
    static void MissionOrLevelFailEventLog(const std::string& GameMode, int LevelNumber);
    static void MissionOrLevelCompletedEventLog(const std::string& GameMode, int LevelNumber);
};

// A one-line console wrapper.
class Logging {
public:
    static void Log(const std::string& message);
};

}  // namespace pb
