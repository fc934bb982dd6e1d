#pragma once
// The pet of PetFixture with the level's interface around it: the quest board, the Russian board,
// the fixed labels of ten languages, the score label, popups, buttons, stars and, when asked, an
// ad manager that records what the pet asks of it. Saved state is set before the level starts.
#include "ads/Handler.h"
#include "level/PetFixture.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace pbtest {

// Records each request; its ads are never ready.
class RecordingAds : public pb::Handler {
    PB_COMPONENT(RecordingAds)
public:
    std::vector<std::string> calls;
    static void reflect(pb::TypeBuilder<RecordingAds>& t) { t.base<pb::Handler>(); }
    int count(const std::string& call) const;

    bool IsInterstitialAdReady() override { return false; }
    void ShowInterstitialAd() override { calls.push_back("ShowInterstitialAd"); }
    void LoadInterstitialAd() override { calls.push_back("LoadInterstitialAd"); }
    bool IsSmallBannerReady() override { return false; }
    void LoadSmallBanner() override {}
    void ShowSmallBanner() override { calls.push_back("ShowSmallBanner"); }
    void HideSmallBannerEvent() override {}
    bool IsMediumBannerReady() override { return false; }
    void LoadMediumBanner() override {}
    void ShowMediumBanner(pb::AdPosition pos) override;
    void HideMediumBannerEvent() override { calls.push_back("HideMediumBannerEvent"); }
    bool IsRewardedAdReady() override { return false; }
    void LoadRewardedVideo() override {}
    void ShowRewardedVideo(pb::RewardUserDelegate) override {}
    void LoadRewardedInterstitial() override {}
    void ShowRewardedInterstitialAd(pb::RewardUserDelegate) override {}
    bool IsRewardedInterstitialAdReady() override { return false; }
};

struct LevelOptions {
    bool single = true;
    int language = 0;
    bool withAds = true;
    std::function<void(pb::Engine&)> before = nullptr;  // saved state, quality ... before the level starts
};

class BoardTest : public PetTest {
protected:
    // Builds the pet and its interface in the level `level`, then runs the first frame (start).
    void makeLevel(const std::string& level, const LevelOptions& options = {});
    // An object with a trigger collider, touched by the pet this frame.
    pb::GameObject* thing(const std::string& name, const std::string& tag = "Untagged",
                          pb::GameObject* parent = nullptr);
    void enter(pb::GameObject* obj);
    void leave(pb::GameObject* obj);
    void hit(pb::GameObject* obj);  // a collision entry
    std::string caption(int row) const { return questy[static_cast<size_t>(row)]->text; }
    int coins() const;

    std::vector<pb::UILabel*> questy, questyRU;
    std::array<std::vector<pb::UILabel*>, 10> fixed;
    pb::UILabel* score = nullptr;
    std::vector<pb::GameObject*> middleGUI, ovladani, pauseObj;
    std::vector<pb::UISprite*> hvezdy;
    pb::GameObject* noStar = nullptr;
    pb::GameObject* controls = nullptr;
    RecordingAds* ads = nullptr;
};

}  // namespace pbtest
