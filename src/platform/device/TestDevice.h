#pragma once
// A device for tests: its facts are whatever the test sets, and every call that would leave the
// game is recorded instead.
#include "platform/device/Device.h"

#include <string>
#include <vector>

namespace pb {

class TestDevice : public Device {
public:
    const Language& language() const override { return languageFact; }
    int memoryMegabytes() const override { return memoryMbFact; }
    Reachability reachability() const override { return reachabilityFact; }

    void quit() override { ++quitCalls; }
    void captureScreenshot(const std::string& path) override { screenshots.push_back(path); }
    void openLink(const std::string& url) override { links.push_back(url); }

    Language languageFact{"English", "en"};
    int memoryMbFact = 2048;
    Reachability reachabilityFact = Reachability::Wifi;

    int quitCalls = 0;
    std::vector<std::string> screenshots;
    std::vector<std::string> links;
};

}  // namespace pb
