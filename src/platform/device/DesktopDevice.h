#pragma once
// The device of a desktop session. Facts are read once, when it is made; a setting wins over
// the host:
//   language      `device.language` (a code "ru", a locale "ru_RU" or a name "Russian"), else
//                 LC_ALL, LC_MESSAGES, LANG (the first one set); "C" and "POSIX" are English
//   memory (MB)   `device.memory_mb`, else MemTotal of /proc/meminfo
//   reachability  `device.reachability`: wifi (the default), carrier or none
// A link is always logged as "open link URL". In a window, http and https links go to the
// desktop (xdg-open, with the URL as its one argument, no shell) and anything else is logged as
// "refused link URL". Headless nothing leaves the process.
#include "platform/device/Device.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pb {

class Settings;

// "ru_RU.UTF-8", "ru-RU", "ru" -> {Russian, ru}; "", "C", "POSIX" -> {English, en}.
Language languageFromLocale(std::string_view locale);
// A setting's text: a language name (any case) or a locale.
Language languageFromSetting(std::string_view text);
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
Language detectLanguage(const Settings& settings, const EnvLookup& env);

// MemTotal of /proc/meminfo's text in megabytes; nullopt when absent.
std::optional<int> memTotalMegabytes(std::string_view meminfo);
// nullopt for anything but wifi, carrier or none.
std::optional<Reachability> reachabilityFromText(std::string_view text);

// Whether a link may go to the desktop: http:// and https:// only (any case).
bool isDesktopLink(std::string_view url);
// Starts xdg-open on the URL. Never called headless.
bool openOnDesktop(const std::string& url);
// The text with control characters replaced, so a link cannot forge log lines.
std::string printable(std::string_view text);

class DesktopDevice : public Device {
public:
    explicit DesktopDevice(Engine& engine);

    const Language& language() const override { return language_; }
    int memoryMegabytes() const override { return memoryMb_; }
    Reachability reachability() const override { return reachability_; }
    void setReachability(Reachability r) { reachability_ = r; }

    void quit() override;
    void captureScreenshot(const std::string& path) override;
    void openLink(const std::string& url) override;
    // Replaces the desktop hand-off (tests of window behaviour).
    void setDesktopOpener(std::function<bool(const std::string&)> opener) { opener_ = std::move(opener); }

private:
    Engine& engine_;
    Language language_;
    int memoryMb_ = 0;
    Reachability reachability_ = Reachability::Wifi;
    std::function<bool(const std::string&)> opener_ = openOnDesktop;
};

}  // namespace pb
