/*
 * Fetches each promo entry's picture and link text, plus two optional ad status texts, and writes
 * the replies into the one registered component. awake() claims the static instance or destroys
 * the newcomer's game object, and start() fetches nothing on a component without that claim. The
 * replies find their entry by index through entry(), and storePicture() turns a picture into a
 * texture named after the same index.
 */
#include "ads/cpManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/render/RenderAssets.h"
#include "platform/device/DesktopDevice.h"
#include "platform/device/Services.h"

#include <charconv>

namespace pb {

PB_REGISTER(cpManager);

void Links::reflect(StructBuilder<Links>& b) {
    b.member("name", &Links::name)
        .member("TextUrl", &Links::TextUrl)
        .member("ImageUrl", &Links::ImageUrl)
        .member("Link", &Links::Link)
        .member("CpTexture", &Links::CpTexture);
}

void cpManager::reflect(TypeBuilder<cpManager>& t) {
    t.field("_links", &cpManager::_links)
        .field("isAdBackendCall", &cpManager::isAdBackendCall)
        .field("AdsStatusLink", &cpManager::AdsStatusLink)
        .field("getAdsStatus", &cpManager::getAdsStatus)
        .field("bannerAdLink", &cpManager::bannerAdLink)
        .field("getBannerStatus", &cpManager::getBannerStatus)
        .field("AdsVersionID", &cpManager::AdsVersionID)
        .field("versionID", &cpManager::versionID);
}

// Reads the longest number at the start of the text and ignores what follows: " 1.25 beta" gives
// 1.25 and "1.2.3" gives 1.2. std::from_chars takes no leading plus sign, so "+1" gives 0.
float decimalOf(const std::string& text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return 0;
    float v = 0;
    auto [end, ec] = std::from_chars(text.data() + b, text.data() + text.size(), v);
    return ec == std::errc() ? v : 0;
}

std::string trimmedLink(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    // Blank text has to return here, since substr() throws when its start is npos.
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

void cpManager::awake() {
    if (instance && instance != this) {
        engine().destroy(gameObject());
        return;
    }
    instance = this;
    engine().dontDestroyOnLoad(gameObject());
}

void cpManager::onDestroy() {
    // A destroyed duplicate must leave the pointer alone, because it still refers to the surviving
    // instance.
    if (instance == this) instance = nullptr;
}

// The pointer leads into _links, so it must not be kept across a change to the list's size.
Links* cpManager::entry(int id) {
    return id >= 0 && id < static_cast<int>(_links.size()) ? &_links[static_cast<size_t>(id)] : nullptr;
}

void cpManager::storePicture(int id, std::shared_ptr<const Picture> picture) {
    Links* e = entry(id);
    if (!e || !picture) return;
    // The desktop draws flat colours: the tile shows the picture's average colour.
    double sum[4] = {0, 0, 0, 0};
    const size_t pixels = picture->rgba.size() / 4;
    // The bytes run r, g, b, a, so i % 4 picks the channel; stopping at pixels * 4 leaves out an
    // incomplete last pixel.
    for (size_t i = 0; i < pixels * 4; ++i) sum[i % 4] += picture->rgba[i];
    Texture tex;
    tex.name = "cp/" + std::to_string(id);
    tex.width = picture->width;
    tex.height = picture->height;
    // Dividing by the pixel count and then by 255 gives 0 to 1: red bytes 255 and 0 sum to 255,
    // and 255 / 2 / 255 is 0.5. A picture without pixels keeps the texture's default colour.
    if (pixels > 0)
        tex.color = {static_cast<float>(sum[0] / pixels / 255), static_cast<float>(sum[1] / pixels / 255),
                     static_cast<float>(sum[2] / pixels / 255), static_cast<float>(sum[3] / pixels / 255)};
    engine().module<RenderAssets>().defineTexture(tex);
    e->CpTexture = tex.name;
    e->picture = std::move(picture);
}

void cpManager::start() {
    if (instance != this) return;
    versionID = decimalOf(engine().settings().getString("app.version", "1.0"));
    Fetcher& fetch = service<Fetcher>(engine());
    // The callbacks hold this Ref and test it first, so that a reply arriving after the component
    // is gone is dropped.
    Ref<cpManager> self(this);
    for (int id = 0; id < static_cast<int>(_links.size()); ++id) {
        const Links& l = _links[static_cast<size_t>(id)];
        if (!l.ImageUrl.empty())
            fetch.fetchPicture(l.ImageUrl, [self, id](std::shared_ptr<const Picture> p) {
                if (self && p) self->storePicture(id, std::move(p));
            });
        if (!l.TextUrl.empty())
            fetch.fetchText(l.TextUrl, [self, id](std::optional<std::string> text) {
                if (!self || !text) return;
                logLine(printable(*text));
                if (Links* e = self->entry(id)) e->Link = trimmedLink(*text);
            });
    }
    if (!isAdBackendCall) return;
    if (!AdsStatusLink.empty())
        fetch.fetchText(AdsStatusLink, [self](std::optional<std::string> text) {
            if (!self || !text) return;
            // The reply is kept as received, white space included; only the number is parsed from
            // it.
            self->getAdsStatus = *text;
            self->AdsVersionID = decimalOf(*text);
        });
    if (!bannerAdLink.empty())
        fetch.fetchText(bannerAdLink, [self](std::optional<std::string> text) {
            if (self && text) self->getBannerStatus = *text;
        });
}

}  // namespace pb
