#pragma once
// The online promo module: one persistent instance holding the promo entries, whose pictures and
// links it fetches from configured addresses when it starts. A failed fetch leaves its entry as
// it was; nothing retries it.
#include "engine/core/Component.h"
#include "platform/device/Fetcher.h"

#include <memory>
#include <string>
#include <vector>

namespace pb {

struct Links {
    PB_STRUCT(Links)
    std::string name;
    std::string TextUrl;
    std::string ImageUrl;
    std::string Link;
    std::string CpTexture;  // the texture made from the fetched picture; "" until then
    std::shared_ptr<const Picture> picture;
    static void reflect(StructBuilder<Links>& b);
};

class cpManager : public Component {
    PB_COMPONENT(cpManager)
public:
    static inline cpManager* instance = nullptr;

    std::vector<Links> _links;
    bool isAdBackendCall = false;
    std::string AdsStatusLink, getAdsStatus, bannerAdLink, getBannerStatus;
    float AdsVersionID = 0, versionID = 0;

    static void reflect(TypeBuilder<cpManager>& t);
    void awake() override;
    void start() override;
    void onDestroy() override;

    Links* entry(int id);  // null outside the list
    // Keeps a fetched picture in the entry, as a texture the tiles can show.
    void storePicture(int id, std::shared_ptr<const Picture> picture);
};

// A fetched number ("1.25"); 0 when the text is not one.
float decimalOf(const std::string& text);
// A fetched link without the white space around it.
std::string trimmedLink(const std::string& text);

}  // namespace pb
