#pragma once
// Facts about the machine and the calls that leave the game: quitting, screenshots, links.
// Game code reaches the session's device through device(engine): the desktop one unless the
// app or a test installed another first, so a phone build swaps only this.
#include <memory>
#include <string>
#include <string_view>

namespace pb {

class Engine;

enum class Reachability { None, Carrier, Wifi };
const char* reachabilityName(Reachability r);

struct Language {
    std::string name;  // "Russian"; "Unknown" for a code not in the table
    std::string code;  // "ru"
    bool operator==(const Language&) const = default;
};

class Device {
public:
    virtual ~Device() = default;

    virtual const Language& language() const = 0;
    virtual int memoryMegabytes() const = 0;
    virtual Reachability reachability() const = 0;

    virtual void quit() = 0;
    virtual void captureScreenshot(const std::string& path) = 0;
    virtual void openLink(const std::string& url) = 0;
};

// The engine's device, made as a DesktopDevice on first use when none was installed.
Device& device(Engine& engine);
// Replaces the engine's device; returns the one now installed.
Device& installDevice(Engine& engine, std::unique_ptr<Device> replacement);

}  // namespace pb
