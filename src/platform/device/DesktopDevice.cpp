/*
 * Works out the host's language, memory and reachability, and carries out quit, screenshot and
 * link requests on a desktop. The constructor gathers the three facts through helpers that take
 * settings, an environment lookup or plain text, so the parsing does not depend on the real host.
 * Later calls go to the engine or, for links, through a check and then a replaceable opener. Links
 * and screenshot paths have control characters replaced before they are logged.
 */
#include "platform/device/DesktopDevice.h"

#include "engine/core/DataReader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/render/ScreenCapture.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace pb {

namespace {

struct LanguageRow {
    const char* code;
    const char* name;
};

// ISO 639-1 codes the game may meet, and the names it uses for them.
constexpr std::array<LanguageRow, 32> kLanguages{{
    {"en", "English"},    {"ru", "Russian"},    {"de", "German"},     {"fr", "French"},   {"es", "Spanish"},
    {"it", "Italian"},    {"pt", "Portuguese"}, {"nl", "Dutch"},      {"pl", "Polish"},   {"tr", "Turkish"},
    {"uk", "Ukrainian"},  {"be", "Belarusian"}, {"ja", "Japanese"},   {"ko", "Korean"},   {"zh", "Chinese"},
    {"ar", "Arabic"},     {"sv", "Swedish"},    {"fi", "Finnish"},    {"da", "Danish"},   {"nb", "Norwegian"},
    {"cs", "Czech"},      {"sk", "Slovak"},     {"hu", "Hungarian"},  {"ro", "Romanian"}, {"bg", "Bulgarian"},
    {"el", "Greek"},      {"he", "Hebrew"},     {"id", "Indonesian"}, {"th", "Thai"},     {"vi", "Vietnamese"},
    {"lt", "Lithuanian"}, {"lv", "Latvian"},
}};

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, hence the unsigned char step for bytes above 0x7f.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

Language languageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    std::string code = lower(locale.substr(0, locale.find_first_of("_-.@")));
    // "C.UTF-8" is cut to "c" and so counts as English, as does an empty locale.
    if (code.empty() || code == "c" || code == "posix") return {"English", "en"};
    // Both share the "nb" row: "nn_NO" gives {"Norwegian", "nb"}.
    if (code == "no" || code == "nn") code = "nb";
    for (const LanguageRow& row : kLanguages)
        if (code == row.code) return {row.name, row.code};
    return {"Unknown", code};
}

Language languageFromSetting(std::string_view text) {
    // Names are tried first, since "Russian" read as a locale would give the unknown code
    // "russian".
    std::string l = lower(text);
    for (const LanguageRow& row : kLanguages)
        if (l == lower(row.name)) return {row.name, row.code};
    return languageFromLocale(text);
}

Language detectLanguage(const Settings& settings, const EnvLookup& env) {
    // An empty setting or variable counts as unset, and the search goes on to the next source.
    if (auto s = settings.get("device.language"); s && !s->empty()) return languageFromSetting(*s);
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (auto v = env(var); v && !v->empty()) return languageFromLocale(*v);
    return {"English", "en"};
}

std::optional<int> memTotalMegabytes(std::string_view text) {
    constexpr std::string_view key = "MemTotal:";
    // Accepts the key only at the start of the text or of a line, so a longer key that ends in the
    // same word is passed over.
    size_t at = text.find(key);
    while (at != std::string_view::npos && at != 0 && text[at - 1] != '\n') at = text.find(key, at + 1);
    if (at == std::string_view::npos) return std::nullopt;
    // from_chars accepts no leading spaces, so they are stepped over first.
    size_t p = at + key.size();
    while (p < text.size() && text[p] == ' ') ++p;
    long long kb = 0;
    auto [end, ec] = std::from_chars(text.data() + p, text.data() + text.size(), kb);
    if (ec != std::errc() || kb <= 0) return std::nullopt;
    // For example, 16384256 kB gives 16000; the remainder is dropped.
    return static_cast<int>(kb / 1024);
}

std::optional<Reachability> reachabilityFromText(std::string_view text) {
    std::string t = lower(text);
    if (t == "wifi") return Reachability::Wifi;
    if (t == "carrier") return Reachability::Carrier;
    if (t == "none") return Reachability::None;
    return std::nullopt;
}

bool isDesktopLink(std::string_view url) {
    std::string l = lower(url.substr(0, 8));
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

// Replaces byte for byte and leaves UTF-8 sequences intact, because their bytes are 0x80 or above.
// openOnDesktop compares the result with its input to detect control characters.
std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

bool openOnDesktop(const std::string& url) {
    // One argv element and no shell: the URL cannot become a command or an option.
    if (!isDesktopLink(url) || printable(url) != url) return false;
    std::string prog = "xdg-open";
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // Success means only that the process was started; the exit status of xdg-open is not looked
    // at.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();  // reap it without holding up the frame
    return true;
}

DesktopDevice::DesktopDevice(Engine& engine) : engine_(engine) {
    Settings& s = engine.settings();
    language_ = detectLanguage(s, [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    });

    memoryMb_ = s.getInt("device.memory_mb", 0);
    // A setting of zero or below counts as absent. When meminfo is read but holds no usable
    // figure, the result is 0.
    if (memoryMb_ <= 0) {
        std::string text, error;
        if (readTextFile("/proc/meminfo", text, error)) memoryMb_ = memTotalMegabytes(text).value_or(0);
    }

    if (auto r = s.get("device.reachability")) {
        if (auto parsed = reachabilityFromText(*r)) reachability_ = *parsed;
        else logf("device.reachability: expected wifi, carrier or none, got \"{}\"; using wifi", printable(*r));
    }
}

void DesktopDevice::quit() { engine_.quit(); }

void DesktopDevice::captureScreenshot(const std::string& path) {
    // Headless there is no image; in a window the front end writes it after the frame's drawing.
    logf("screenshot {}", printable(path));
    if (!engine_.config().headless) engine_.module<ScreenCapture>().request(path);
}

void DesktopDevice::openLink(const std::string& url) {
    // Logged before both checks, so headless and refused links show in the log too.
    logf("open link {}", printable(url));
    if (engine_.config().headless) return;
    if (!isDesktopLink(url)) {
        logf("refused link {}", printable(url));
        return;
    }
    if (opener_) opener_(url);
}

}  // namespace pb
