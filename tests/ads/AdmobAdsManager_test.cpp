/*
 * Drives the ad manager against simulated networks and checks the calls it makes, the events it
 * sends and the state it keeps. The usual path is to raise a network event on a test ad object,
 * run a frame so the manager handles it on the main thread, and compare the recorded calls. Tier
 * flags and loading statuses are static, so tests that build managers in a loop, or build one
 * outside the fixture, reset them explicitly. Formats step down from High to Medium to Low, and
 * interstitials and rewarded videos then go on to a secondary network. The last test checks the
 * shipped prefab against the shipped simulation data.
 */
#include "AdsFixture.h"

#include "engine/render/Quality.h"
#include "engine/scene/SceneManager.h"
#include "platform/ads/AdSimulationConfig.h"

#include <thread>

using namespace pb;
using namespace pbtest;

namespace {

using M = AdmobAdsManager;

class ManagerTest : public AdsFixture {};

TEST_F(ManagerTest, TestModeChoosesTheTestSetAndStartsTheSecondaryInTestMode) {
    for (bool testMode : {true, false}) {
        SCOPED_TRACE(testMode);
        // The static flags and statuses outlive the manager destroyed at the end of the loop body,
        // so without the reset the second pass would inherit them.
        M::resetClassState();
        calls->clear();
        M& m = makeManager(testMode);
        // The unit set is already chosen when makeManager returns; the secondary network's start
        // is checked only after a frame.
        EXPECT_EQ(m.ADMOB_ID.Intersitial_High_Ecpm, testMode ? "int-high" : "live-int-high");
        frame();
        EXPECT_TRUE(called(testMode ? "secondary initialize z-game test" : "secondary initialize live-z-game"));
        primary->initialized({{"GoogleMobileAds.Api.MobileAds", AdapterState::Ready}});
        frame();
        EXPECT_TRUE(called(testMode ? "create interstitial int-high" : "create interstitial live-int-high"));
        // A manager that finds another one running removes itself, so this one has to be gone
        // before the next pass builds its own.
        engine.destroy(m.gameObject());
        frame();
    }
}

TEST_F(ManagerTest, TheReadyTriggerRunsOncePerMatchingTextOfEachReadyAdapter) {
    // A ready adapter's name gives one start for each known text it contains and one event for
    // being ready. "Vendor.ExampleClass.MobileAds" contains both ExampleClass and MobileAds: 2
    // starts, 1 event. In the last map ExampleClass is not ready and adds nothing, MobileAds adds
    // a start and an event, and Unrelated adds an event only: 1 start, 2 events.
    struct Case {
        AdapterStatusMap map;
        int starts;
        int initializedEvents;
    } cases[] = {
        {{{"GoogleMobileAds.Api.MobileAds", AdapterState::Ready}}, 1, 1},
        {{{"GoogleMobileAds.Api.MobileAds", AdapterState::NotReady}, {"Other", AdapterState::NotReady}}, 0, 0},
        {{{"Vendor.ExampleClass.MobileAds", AdapterState::Ready}}, 2, 1},
        {{{"ExampleClass", AdapterState::NotReady},
          {"MobileAds", AdapterState::Ready},
          {"Unrelated", AdapterState::Ready}},
         1,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starts);
        M::resetClassState();
        M& m = makeManager();
        frame();
        calls->clear();
        sent->events.clear();
        primary->initialized(c.map);
        EXPECT_TRUE(calls->empty()) << "the trigger waits for the main thread";
        frame();
        // Each start runs the creation step again, so the number of creations of the High
        // interstitial is the number of starts.
        EXPECT_EQ(countOf("create interstitial int-high"), c.starts);
        EXPECT_EQ(std::count(sent->events.begin(), sent->events.end(), "AdmobInitialized"), c.initializedEvents);
        EXPECT_EQ(m.isAdmobInitialized, c.starts > 0);
        calls->clear();
        // With no start the manager is not initialised, and the request must not reach the
        // network.
        m.LoadInterstitialAd();
        EXPECT_EQ(called("load int-high"), c.starts > 0);
        engine.destroy(m.gameObject());
        frame();
    }
}

TEST_F(ManagerTest, ASecondManagerRemovesItselfAndStartsNothing) {
    M& first = makeManager();
    frame();
    calls->clear();
    engine.beginBuild();
    engine.createObject("Again")->addComponent<M>();
    engine.finishBuild();
    frame();
    // The second frame leaves room for the duplicate to start in one frame and be gone by the
    // count.
    frame();
    EXPECT_EQ(engine.findObjectsOfType(typeOf<M>()).size(), 1u);
    EXPECT_EQ(Handler::find(engine), &first);
    // The message is evaluated only if the check fails, and then the list has a first element to
    // index.
    EXPECT_TRUE(calls->empty()) << (*calls)[0];
    EXPECT_TRUE(Log::instance().contains("one is running already"));
}

TEST_F(ManagerTest, TheReadyTriggerCreatesThenLoadsInOrder) {
    makeManager();
    frame();
    calls->clear();
    primary->initialized({{"MobileAds", AdapterState::Ready}});
    frame();
    // Interstitials and rewarded videos get an object for each tier up front, while banners are
    // created for High only and hidden straight after loading. No interstitial load appears,
    // because that waits for a request from the game; both rewarded formats are requested by the
    // trigger itself, last.
    const std::vector<std::string> expected{"create interstitial int-high",
                                            "create interstitial int-medium",
                                            "create interstitial int-low",
                                            "create rewarded rv-high",
                                            "create rewarded rv-medium",
                                            "create rewarded rv-low",
                                            "create banner sb-high",
                                            "load sb-high",
                                            "hide sb-high",
                                            "create banner mb-high",
                                            "load mb-high",
                                            "hide mb-high",
                                            "load ri-high",
                                            "load rv-high"};
    EXPECT_EQ(*calls, expected);
    EXPECT_EQ(M::riAdStatus, AdsLoadingStatus::Loading);
    EXPECT_EQ(M::rAdStatus, AdsLoadingStatus::Loading);
    EXPECT_EQ(M::smallBannerStatus, AdsLoadingStatus::NotLoaded) << "banners never set Loading";
}

TEST_F(ManagerTest, InterstitialFallsFromHighToTheSecondaryNetworkOneStepPerFailure) {
    M& m = readyManager();
    m.LoadInterstitialAd();
    EXPECT_EQ(M::iAdStatus, AdsLoadingStatus::Loading);
    m.LoadInterstitialAd();  // refused while loading
    EXPECT_EQ(countOf("load int-high"), 1);

    const char* tiers[] = {"int-high", "int-medium", "int-low"};
    const char* next[] = {"load int-medium", "load int-low", "secondary load z-int with listener"};
    // Entry i of next is the call that the failure of entry i of tiers has to cause. The last
    // primary tier hands over to the secondary network.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(tiers[i]);
        interstitial(tiers[i])->events.failedToLoad(AdError{"No fill"});
        EXPECT_FALSE(called(next[i])) << "handled on the main thread, not in the network's callback";
        frame();
        EXPECT_TRUE(called(next[i])) << "the next tier loads in the failure's own step";
    }
    // Ending on NoInventory and not on Loading matters: a request made while Loading is refused,
    // and the later request below has to get through to the secondary network.
    EXPECT_EQ(M::iAdStatus, AdsLoadingStatus::NoInventory);
    EXPECT_TRUE(M::ZorvexAds);
    EXPECT_FALSE(M::Interstitial_HighEcpm || M::Interstitial_MediumEcpm || M::Interstitial_LowEcpm);
    const std::vector<std::string> events{"Admob_iAd_LoadRequest_H_Ecpm",
                                          "Admob_iAd_NoInventery_H_Ecpm",
                                          "Admob_iAd_LoadRequest_M_Ecpm",
                                          "Admob_iAd_NoInventery_M_Ecpm",
                                          "Admob_iAd_LoadRequest_L_Ecpm",
                                          "Admob_iAd_NoInventery_L_Ecpm",
                                          "Load_Zorvex_Int"};
    // The match is exact, so it also shows that the refused second request sent no event, and that
    // each failure is logged before the next tier's request.
    EXPECT_EQ(sent->events, events);

    // A secondary load failure changes nothing; each later request asks the secondary again.
    secondary->loadListener.lock()->OnAdsFailedToLoad("z-int", SecondaryLoadError::NoFill, "No fill");
    EXPECT_TRUE(Log::instance().contains("Error loading Ad Unit: z-int - NO_FILL - No fill"));
    m.LoadInterstitialAd();
    EXPECT_EQ(countOf("secondary load z-int with listener"), 2);

    // Only this callback moves the status to Loaded; the show that follows then goes to the
    // secondary network because its flag is the active one.
    secondary->loadListener.lock()->OnAdsAdLoaded("z-int");
    EXPECT_EQ(M::iAdStatus, AdsLoadingStatus::Loaded);
    m.ShowInterstitialAd();
    EXPECT_TRUE(called("secondary show z-int"));
    // Skipped or not, the completion returns the format to High.
    secondary->showListener.lock()->OnAdsShowComplete("z-int", ShowCompletionState::Skipped);
    EXPECT_TRUE(M::Interstitial_HighEcpm);
    EXPECT_FALSE(M::ZorvexAds);
    EXPECT_EQ(M::iAdStatus, AdsLoadingStatus::NotLoaded);
    EXPECT_TRUE(Log::instance().contains("Enter3"));
}

TEST_F(ManagerTest, ArmedTwiceTheNextTierLoadsOnceBecauseTheSecondRunIsRefusedWhileLoading) {
    M& m = readyManager();
    m.LoadInterstitialAd();
    // Requesting High has already armed Medium once, so this makes two entries. The single failure
    // runs both: the first loads int-medium and sets the status to Loading, and the second is then
    // turned away.
    M::Int_Medium_Ecpm.arm(m);
    EXPECT_EQ(M::Int_Medium_Ecpm.size(), 2u);
    interstitial("int-high")->events.failedToLoad(AdError{"No fill"});
    frame();
    EXPECT_EQ(countOf("load int-medium"), 1);
}

TEST_F(ManagerTest, AfterAMediumInterstitialIsShownAndClosedTheNextLoadGoesToHigh) {
    M& m = readyManager();
    m.LoadInterstitialAd();
    interstitial("int-high")->events.failedToLoad(AdError{"No fill"});
    frame();
    auto medium = interstitial("int-medium");
    // The flag is what the test ad reports about itself, while the event on the next line is what
    // tells the manager. A realistic load needs both.
    medium->loaded = true;
    medium->events.loaded();
    frame();
    EXPECT_EQ(M::iAdStatus, AdsLoadingStatus::Loaded);
    EXPECT_TRUE(M::Interstitial_MediumEcpm);
    EXPECT_TRUE(m.IsInterstitialAdReady());
    m.ShowInterstitialAd();
    EXPECT_TRUE(called("show int-medium"));
    EXPECT_TRUE(sentEvent("Admob_iAd_WillDisplay_M_Ecpm"));
    EXPECT_FALSE(sentEvent("Admob_iAd_ShowCall_M_Ecpm")) << "the show logs WillDisplay instead";
    medium->events.opening();
    medium->events.closed();
    frame();
    EXPECT_TRUE(medium->destroyed);
    EXPECT_NE(interstitial("int-medium"), medium) << "a fresh object for the same unit";
    // Closing returns the format to High without loading anything, so the fresh Medium object
    // stays unused until High fails again.
    EXPECT_TRUE(M::Interstitial_HighEcpm);
    EXPECT_EQ(M::iAdStatus, AdsLoadingStatus::NotLoaded);
    // The first request already recorded "load int-high", so without clearing the list the last
    // check would pass whatever the new request did.
    calls->clear();
    m.LoadInterstitialAd();
    EXPECT_TRUE(called("load int-high"));
}

// One High failure moves each format to Medium; the same failure arriving again is stale.
struct LateCase {
    const char* name;
    // Makes the first High request. Only the interstitial needs one, since the ready trigger has
    // already loaded the other three formats.
    void (*load)(M&);
    const char* highUnit;
    void (*failHigh)(AdsFixture&, const char* unit);
    // Points at a static flag of the manager, so the table can be built before any manager exists.
    bool* medium;
};

// GoogleTest finds this by its name and prints the case's name in place of its raw bytes.
void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class LateEventTest : public AdsFixture, public ::testing::WithParamInterface<LateCase> {
public:
    // These wrappers are public so that the lambdas in the case table, which are not members, can
    // raise failures through the fixture.
    void failInterstitial(const char* unit) { interstitial(unit)->events.failedToLoad(AdError{"late"}); }
    void failBanner(const char* unit) { banner(unit)->events.failedToLoad(AdError{"late"}); }
    void failRewarded(const char* unit) { rewarded(unit)->events.failedToLoad(AdError{"late"}); }
};

// The downcasts in the table hold because LateEventTest is the only fixture that runs these cases,
// and it passes itself.
const LateCase kLateCases[] = {
    {"interstitial", [](M& m) { m.LoadInterstitialAd(); }, "int-high",
     [](AdsFixture& f, const char* u) { static_cast<LateEventTest&>(f).failInterstitial(u); },
     &M::Interstitial_MediumEcpm},
    {"small_banner", [](M&) {}, "sb-high",
     [](AdsFixture& f, const char* u) { static_cast<LateEventTest&>(f).failBanner(u); }, &M::SmallBanner_Medium_Ecpm},
    {"medium_banner", [](M&) {}, "mb-high",
     [](AdsFixture& f, const char* u) { static_cast<LateEventTest&>(f).failBanner(u); }, &M::MediumBanner_Medium_Ecpm},
    {"rewarded_video", [](M&) {}, "rv-high",
     [](AdsFixture& f, const char* u) { static_cast<LateEventTest&>(f).failRewarded(u); }, &M::RewardVideo_Medium_Ecpm},
};

TEST_P(LateEventTest, ALateFailureFromTheInactiveHighTierChangesNothing) {
    const LateCase& c = GetParam();
    M& m = readyManager();
    c.load(m);
    c.failHigh(*this, c.highUnit);
    frame();
    // The format must really have left High, or the second failure would not be a late one.
    ASSERT_TRUE(*c.medium);
    // Taken as copies, because the manager goes on appending to the same lists.
    const auto callsBefore = *calls;
    const auto eventsBefore = sent->events;
    const auto statuses =
        std::vector<AdsLoadingStatus>{M::iAdStatus, M::smallBannerStatus, M::mediumBannerStatus, M::rAdStatus};
    // Acting on this failure would move the format on to Low while Medium's own request is still
    // unanswered.
    c.failHigh(*this, c.highUnit);
    frame();
    EXPECT_TRUE(*c.medium);
    EXPECT_EQ(*calls, callsBefore);
    EXPECT_EQ(sent->events, eventsBefore);
    EXPECT_EQ(statuses,
              (std::vector<AdsLoadingStatus>{M::iAdStatus, M::smallBannerStatus, M::mediumBannerStatus, M::rAdStatus}));
}

// GoogleTest accepts only letters, digits and underscores in these names, which is why the cases
// are called "small_banner" and the like.
INSTANTIATE_TEST_SUITE_P(Formats, LateEventTest, ::testing::ValuesIn(kLateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerTest, WithAdsRemovedNoInterstitialOrBannerLoadsOrShowsButRewardedDo) {
    engine.prefs().setInt("RemoveAds", 1);
    M& m = readyManager();
    // The ready trigger made no banner but requested both rewarded formats.
    M::resetClassState();
    calls->clear();
    // The reset cleared the statuses that the ready trigger left at Loading, which would otherwise
    // refuse the rewarded requests below. The flag is set by hand because loads are held back
    // without it.
    m.isAdmobInitialized = true;
    m.LoadSmallBanner();
    m.LoadMediumBanner();
    m.LoadInterstitialAd();
    m.ShowInterstitialAd();
    m.ShowSmallBanner();
    m.ShowMediumBanner(AdPosition::BottomLeft);
    EXPECT_TRUE(calls->empty()) << (*calls)[0];
    EXPECT_EQ(M::iAdStatus, AdsLoadingStatus::NotLoaded);
    m.LoadRewardedVideo();
    m.LoadRewardedInterstitial();
    EXPECT_TRUE(called("load rv-high"));
    EXPECT_TRUE(called("load ri-high"));
}

TEST_F(ManagerTest, WithAdsRemovedARewardedVideoStillShows) {
    M& m = readyManager();
    engine.prefs().setInt("RemoveAds", 1);
    // The flag alone is enough here, with no loaded event: the show depends on what the ad object
    // reports, not on the manager's status.
    rewarded("rv-high")->loaded = true;
    m.ShowRewardedVideo([] {});
    EXPECT_TRUE(called("show rv-high"));
}

TEST_F(ManagerTest, AfterAHighSmallBannerFailureTheShowGoesToTheMediumBanner) {
    M& m = readyManager();
    banner("sb-high")->events.failedToLoad(AdError{"No fill"});
    frame();
    calls->clear();
    m.ShowSmallBanner();
    // A show first hides each slot that holds a banner, here High and then Medium, and hides the
    // active one once more before showing and placing it. That is why sb-medium is hidden twice.
    EXPECT_EQ(*calls, (std::vector<std::string>{"hide sb-high", "hide sb-medium", "hide sb-medium", "show sb-medium",
                                                "position sb-medium Top"}));
    EXPECT_TRUE(sentEvent("Admob_AB_ShowCall_M_Ecpm"));
}

TEST_F(ManagerTest, AdsRemovedLaterStillHidesExistingBanners) {
    M& m = readyManager();
    m.ShowSmallBanner();
    m.ShowMediumBanner(AdPosition::BottomLeft);
    engine.prefs().setInt("RemoveAds", 1);
    calls->clear();
    m.HideSmallBannerEvent();
    m.HideMediumBannerEvent();
    m.ShowSmallBanner();
    // The third entry comes from ShowSmallBanner, which with ads removed still hides the existing
    // slot but goes no further.
    EXPECT_EQ(*calls, (std::vector<std::string>{"hide sb-high", "hide mb-high", "hide sb-high"}));
    EXPECT_FALSE(banner("sb-high")->visible);
    EXPECT_FALSE(banner("mb-high")->visible);
}

TEST_F(ManagerTest, WithoutReachabilityEveryLoadIsDropped) {
    device->reachabilityFact = Reachability::None;
    M& m = readyManager();
    m.LoadInterstitialAd();
    EXPECT_TRUE(calls->empty());
    device->reachabilityFact = Reachability::Carrier;
    // This gets through only because the dropped request left the status alone; a status stuck at
    // Loading would refuse it.
    m.LoadInterstitialAd();
    EXPECT_TRUE(called("load int-high"));
}

TEST_F(ManagerTest, BannersShowAtTheirAnchorsAndHideEverySlot) {
    M& m = readyManager();
    m.ShowSmallBanner();
    EXPECT_EQ(*calls,
              (std::vector<std::string>{"hide sb-high", "hide sb-high", "show sb-high", "position sb-high Top"}));
    m.ShowMediumBanner(AdPosition::BottomLeft);
    EXPECT_TRUE(banner("mb-high")->visible);
    EXPECT_EQ(banner("mb-high")->position, AdPosition::BottomLeft);
    EXPECT_TRUE(banner("sb-high")->visible) << "showing the medium banner hides nothing";

    // The High medium banner fails: Medium is made and loaded in the failure's step.
    banner("mb-high")->events.failedToLoad(AdError{"No fill"});
    // Cleared after the failure is raised but before the frame, so the list holds just what
    // handling the failure did.
    calls->clear();
    frame();
    EXPECT_EQ(*calls, (std::vector<std::string>{"create banner mb-medium", "load mb-medium", "hide mb-medium"}));
    EXPECT_EQ(M::mediumBannerStatus, AdsLoadingStatus::NotLoaded);
    banner("mb-medium")->events.loaded();
    frame();
    EXPECT_TRUE(m.IsMediumBannerReady());
    m.ShowMediumBanner(AdPosition::TopRight);
    EXPECT_TRUE(banner("mb-medium")->visible);
    m.HideMediumBannerEvent();
    EXPECT_FALSE(banner("mb-high")->visible) << "the slot left from the earlier tier is hidden too";
    EXPECT_FALSE(banner("mb-medium")->visible);
    calls->clear();
    m.LoadMediumBanner();
    EXPECT_TRUE(calls->empty()) << "a loaded medium banner is not loaded again";
}

// Screens that draw along the top edge ask how much of it the small banner covers.
TEST_F(ManagerTest, TheTopBannerHeightFollowsWhetherTheSmallBannerIsOnScreen) {
    // The height follows what is visible and not what is loaded: 0 while loaded hidden, 50 while
    // shown, 0 again once hidden.
    M& m = readyManager();
    EXPECT_EQ(m.TopBannerHeight(), 0) << "loaded hidden";
    m.ShowMediumBanner(AdPosition::TopRight);
    EXPECT_EQ(m.TopBannerHeight(), 0) << "the medium banner is not the top strip";
    m.ShowSmallBanner();
    EXPECT_EQ(m.TopBannerHeight(), 50);
    m.HideSmallBannerEvent();
    EXPECT_EQ(m.TopBannerHeight(), 0);
    engine.prefs().setInt("RemoveAds", 1);
    m.ShowSmallBanner();
    EXPECT_EQ(m.TopBannerHeight(), 0) << "with ads removed nothing shows";
}

TEST_F(ManagerTest, SmallBannerFailingOnEveryTierGoesBackToHighAndStops) {
    M& m = readyManager();
    // The frame belongs inside the loop: handling one tier's failure creates the next tier's
    // banner, which the next pass looks up.
    for (const char* unit : {"sb-high", "sb-medium", "sb-low"}) {
        banner(unit)->events.failedToLoad(AdError{"No fill"});
        frame();
    }
    EXPECT_TRUE(M::SmallBanner_High_Ecpm);
    EXPECT_FALSE(M::SmallBanner_Medium_Ecpm || M::SmallBanner_Low_Ecpm);
    // The small banner has no secondary network to fall to, so the flags return to High while the
    // status records that nothing filled.
    EXPECT_EQ(M::smallBannerStatus, AdsLoadingStatus::NoInventory);
    // The ready trigger's own creation is no longer on the list, so zero means that no second High
    // banner was made.
    EXPECT_EQ(countOf("create banner sb-high"), 0) << "nothing reloads the small banner";
    calls->clear();
    m.ShowSmallBanner();
    EXPECT_TRUE(called("show sb-high")) << "the High slot still holds its empty banner";
}

// What the game asks for before the primary network is ready waits for it, as the menu does on a
// cold start; a banner hidden again before then stays hidden.
struct EarlyCase {
    const char* name;
    void (*ask)(M&);
    // Expected loads of int-high once the network is ready. It counts loads and not requests:
    // asking twice beforehand still gives 1.
    int interstitialLoads;
    bool smallShown;
    bool mediumShown;
};
void PrintTo(const EarlyCase& c, std::ostream* os) { *os << c.name; }

const EarlyCase kEarlyCases[] = {
    {"menu_opens",
     [](M& m) {
         m.LoadInterstitialAd();
         m.ShowSmallBanner();
         m.LoadInterstitialAd();
     },
     1, true, false},
    {"medium_banner_shown", [](M& m) { m.ShowMediumBanner(AdPosition::BottomLeft); }, 0, false, true},
    {"banners_hidden_again",
     [](M& m) {
         m.ShowSmallBanner();
         m.ShowMediumBanner(AdPosition::BottomLeft);
         m.HideSmallBannerEvent();
         m.HideMediumBannerEvent();
     },
     0, false, false},
    {"nothing_asked", [](M&) {}, 0, false, false},
};

class EarlyRequestTest : public AdsFixture, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(EarlyRequestTest, RunsOnceTheNetworkIsReady) {
    const EarlyCase& c = GetParam();
    M& m = makeManager();
    frame();
    calls->clear();
    c.ask(m);
    // Idle frames alone must not release what was asked for; only the ready callback below may do
    // that.
    frames(3);
    EXPECT_FALSE(called("load int-high")) << "nothing is loaded before the network is ready";
    primary->initialized({{"GoogleMobileAds.Api.MobileAds", AdapterState::Ready}});
    frame();

    EXPECT_EQ(countOf("load int-high"), c.interstitialLoads);
    auto small = banner("sb-high");
    auto medium = banner("mb-high");
    // Ends the test here if a banner is missing, before the pointers are dereferenced.
    ASSERT_TRUE(small && medium) << "the ready trigger loads both banners";
    // The ready trigger hides each banner after loading it, so being visible here means that the
    // early show request was carried out afterwards.
    EXPECT_EQ(small->visible, c.smallShown);
    // The position is checked only for a shown banner, because the trigger's create, load and hide
    // steps do not place it.
    if (c.smallShown) {
        EXPECT_EQ(small->position, AdPosition::Top);
    }
    EXPECT_EQ(medium->visible, c.mediumShown);
    if (c.mediumShown) {
        EXPECT_EQ(medium->position, AdPosition::BottomLeft);
    }
    // Asked once: a later ready adapter does not ask again.
    calls->clear();
    // Passes a matching adapter name straight to the trigger, as a second adapter becoming ready
    // would.
    m.MediationAdapterConsent("MobileAds");
    EXPECT_FALSE(called("load int-high"));
    EXPECT_FALSE(called("show sb-high"));
}

INSTANTIATE_TEST_SUITE_P(Requests, EarlyRequestTest, ::testing::ValuesIn(kEarlyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerTest, TheScreenNeverDimsWhileTheManagerRuns) {
    // The default is checked first, so that the change can only come from making the manager.
    EXPECT_EQ(engine.module<Quality>().screenSleep(), ScreenSleep::SystemSetting);
    makeManager();
    EXPECT_EQ(engine.module<Quality>().screenSleep(), ScreenSleep::NeverSleep);
}

TEST_F(ManagerTest, RewardedVideoPaysOnTheRewardBeforeTheCloseThenReloadsItsTier) {
    M& m = readyManager();
    auto high = rewarded("rv-high");
    high->loaded = true;
    high->events.loaded();
    frame();
    ASSERT_TRUE(m.IsRewardedAdReady());
    std::vector<std::string> order;
    m.ShowRewardedVideo([&] { order.push_back("reward"); });
    EXPECT_TRUE(called("show rv-high"));
    high->events.opening();
    high->events.earnedReward();
    // The reward is paid in this frame, while the ad is still open, and does not wait for the
    // close.
    frame();
    EXPECT_EQ(order, std::vector<std::string>{"reward"});
    calls->clear();
    high->events.closed();
    frame();
    EXPECT_EQ(order, std::vector<std::string>{"reward"}) << "paid once";
    // Closing a rewarded video replaces its object and loads the same tier at once, whereas a
    // closed interstitial waits for the next request.
    EXPECT_EQ(*calls, (std::vector<std::string>{"create rewarded rv-high", "load rv-high"}));
    EXPECT_NE(rewarded("rv-high"), high);
    EXPECT_EQ(M::rAdStatus, AdsLoadingStatus::Loading);
    EXPECT_TRUE(M::RewardVideo_High_Ecpm);
}

TEST_F(ManagerTest, ShowingAnUnloadedRewardedVideoRemembersTheRewardAndShowsNothing) {
    M& m = readyManager();
    int paid = 0;
    m.ShowRewardedVideo([&] { ++paid; });
    EXPECT_TRUE(sentEvent("Admob_rAd_ShowCall_H_Ecpm"));
    EXPECT_FALSE(called("show rv-high"));
    // The callback is kept in a static member even though nothing was shown. Checking it first
    // stops the test before an empty callback is called.
    ASSERT_TRUE(M::NotifyReward);
    M::NotifyReward();
    EXPECT_EQ(paid, 1);
}

TEST_F(ManagerTest, RewardedVideoOnTheSecondaryNetworkPaysOnlyWhenCompleted) {
    M& m = readyManager();
    // Objects for all three tiers exist from the ready trigger on, so each can be looked up and
    // failed in turn until the secondary network takes over.
    for (const char* unit : {"rv-high", "rv-medium", "rv-low"}) {
        rewarded(unit)->events.failedToLoad(AdError{"No fill"});
        frame();
    }
    EXPECT_TRUE(called("secondary load z-rv")) << "the waterfall's own load passes no listener";
    EXPECT_TRUE(M::ZorvexRewarded);
    EXPECT_FALSE(m.IsRewardedAdReady()) << "the Low object is tested";
    int paid = 0;
    m.ShowRewardedVideo([&] { ++paid; });
    EXPECT_TRUE(called("secondary show z-rv"));

    // Unlike the secondary interstitial, a skipped rewarded show changes nothing: no payment, no
    // change of tier and no reload.
    secondary->showListener.lock()->OnAdsShowComplete("z-rv", ShowCompletionState::Skipped);
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(M::ZorvexRewarded);
    EXPECT_FALSE(called("secondary load z-rv with listener"));

    // Completion pays, returns the format to High and asks the secondary network for another ad,
    // this time with a listener. That listener's load callback is what switches the format back
    // below.
    secondary->showListener.lock()->OnAdsShowComplete("z-rv", ShowCompletionState::Completed);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(M::RewardVideo_High_Ecpm);
    EXPECT_FALSE(M::ZorvexRewarded);
    EXPECT_TRUE(called("secondary load z-rv with listener"));
    secondary->loadListener.lock()->OnAdsAdLoaded("z-rv");
    EXPECT_TRUE(M::ZorvexRewarded) << "the reload's completion moves it back to the secondary network";
    EXPECT_EQ(M::rAdStatus, AdsLoadingStatus::Loaded);
}

TEST_F(ManagerTest, RewardedInterstitialPaysOnceOnDismissalAndReloads) {
    M& m = readyManager();
    auto ad = answerRewardedInterstitial("ri-high", true);
    EXPECT_FALSE(m.IsRewardedInterstitialAdReady()) << "stored on the main thread";
    frame();
    ASSERT_TRUE(m.IsRewardedInterstitialAdReady());
    EXPECT_EQ(M::riAdStatus, AdsLoadingStatus::Loading) << "stays Loading until presented";
    int paid = 0;
    m.ShowRewardedInterstitialAd([&] { ++paid; });
    EXPECT_TRUE(called("show ri-high"));
    // Raised before the presentation and the dismissal to show that this callback is not the one
    // that pays.
    ad->earnedReward();
    ad->events.presented();
    frame();
    EXPECT_EQ(paid, 0) << "the earned-reward callback adds nothing";
    // Presenting the ad ends the Loading state, so the reload after dismissal is not refused as a
    // repeated request.
    EXPECT_EQ(M::riAdStatus, AdsLoadingStatus::NotLoaded);
    calls->clear();
    // Dismissal is what pays. The paid event that follows leaves a log line and must not add a
    // second payment.
    ad->events.dismissed();
    ad->events.paid();
    frame();
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(m.rewardedInterstitialHighECPMLoaded);
    EXPECT_EQ(*calls, std::vector<std::string>{"load ri-high"});
    EXPECT_TRUE(Log::instance().contains("Rewarded interstitial ad has received a paid event."));
}

TEST_F(ManagerTest, RewardedInterstitialStopsRequestingOnceEveryTierHasFailed) {
    M& m = readyManager();
    // The ready trigger made the High request; each failed answer, once a frame has handled it,
    // leads to the request that the next pass answers.
    for (const char* unit : {"ri-high", "ri-medium", "ri-low"}) {
        answerRewardedInterstitial(unit, false);
        frame();
    }
    EXPECT_TRUE(Log::instance().contains("Failed to load the ad. (reason: No fill)"));
    EXPECT_TRUE(M::RewardInterstitial_High_ECPM);
    EXPECT_FALSE(M::RewardInterstitial_Medium_Ecpm || M::RewardInterstitial_Low_Ecpm);
    EXPECT_EQ(M::riAdStatus, AdsLoadingStatus::NoInventory);
    // One request per tier, counting the one made by the ready trigger.
    EXPECT_EQ(primary->rewardedInterstitialLoads.size(), 3u);
    // Neither time nor a show call may start the cycle again, so the count has to stay at three
    // through 120 idle frames, a show and ten more frames.
    frames(120);
    m.ShowRewardedInterstitialAd([] {});
    frames(10);
    EXPECT_EQ(primary->rewardedInterstitialLoads.size(), 3u);
    EXPECT_FALSE(m.IsRewardedInterstitialAdReady());
}

TEST_F(ManagerTest, ARewardedInterstitialLoadedOnAnotherThreadIsStoredOnTheMainThread) {
    M& m = readyManager();
    std::shared_ptr<TestRewardedInterstitial> ad;
    std::thread network([&] { ad = answerRewardedInterstitial("ri-high", true); });
    // After the join the callback has certainly finished, so the null check below shows a
    // deliberate wait for the main thread and not a slow worker. It also makes reading the ad
    // pointer free of a race.
    network.join();
    EXPECT_FALSE(m.IsRewardedInterstitialAdReady());
    EXPECT_EQ(m.rewardedInterstitialAdHighECPM, nullptr);
    frame();
    EXPECT_EQ(m.rewardedInterstitialAdHighECPM, ad);
    EXPECT_TRUE(m.rewardedInterstitialHighECPMLoaded);
    EXPECT_TRUE(ad->events.presented) << "its handlers were attached when it was stored";
}

}  // namespace

namespace {

// The prefab's test set names the shipped simulation's units, so that a run on it fills.
TEST(AdManagerPrefabTest, TheTestSetNamesTheShippedSimulationsUnits) {
    pbtest::QuietLog quiet;
    // No fixture is used here, so the test resets the static state itself, before and after.
    AdmobAdsManager::resetClassState();
    std::string error;
    auto sim = loadAdSimulation(std::string(PAWBROOK_DATA) + "/ads/simulation.toml", error);
    ASSERT_TRUE(sim) << error;
    EngineConfig config;
    config.dataDir = PAWBROOK_DATA;
    Engine engine(config);
    ASSERT_TRUE(engine.scenes().loadCatalogue());
    GameObject* root = engine.scenes().instantiate("AdManager");
    ASSERT_NE(root, nullptr) << Log::instance().history();
    auto* m = root->getComponent<AdmobAdsManager>();
    ASSERT_NE(m, nullptr);
    // ADMOB_ID holds the set picked by the mode, so the comparisons below cover the test set only
    // while this is true.
    EXPECT_TRUE(m->EnableTestModeAds);
    const ADMobID& ids = m->ADMOB_ID;
    // The pairs point into the component's own identifiers, so they are valid only while the
    // engine keeps the prefab instance alive.
    const std::pair<const char*, const std::string*> expected[] = {
        {"interstitial.High", &ids.Intersitial_High_Ecpm},
        {"interstitial.Medium", &ids.Intersitial_Medium_Ecpm},
        {"interstitial.Low", &ids.Intersitial_Low_Ecpm},
        {"interstitial.Secondary", &ids.Zorvex_Interstitial_ID},
        {"small_banner.High", &ids.Anchored_adaptive_banners_High_Ecpm},
        {"small_banner.Medium", &ids.Anchored_adaptive_banners_Medium_Ecpm},
        {"small_banner.Low", &ids.Anchored_adaptive_banners_Low_Ecpm},
        {"medium_banner.High", &ids.MediumBanner_High_Ecpm},
        {"medium_banner.Medium", &ids.MediumBanner_Medium_Ecpm},
        {"medium_banner.Low", &ids.MediumBanner_low_Ecpm},
        {"rewarded_video.High", &ids.RewardedVideo_High_Ecpm},
        {"rewarded_video.Medium", &ids.RewardedVideo_Medium_Ecpm},
        {"rewarded_video.Low", &ids.RewardedVideo_Low_Ecpm},
        {"rewarded_video.Secondary", &ids.Zorvex_RewardedVideo},
        {"rewarded_interstitial.High", &ids.RewardedInt_High_Ecpm},
        {"rewarded_interstitial.Medium", &ids.RewardedInt_Medium_Ecpm},
        {"rewarded_interstitial.Low", &ids.RewardedInt_Low_Ecpm},
    };
    // A key absent from the simulation makes at() throw, which fails the test just as a differing
    // unit does.
    for (const auto& [key, unit] : expected) EXPECT_EQ(sim->units.at(key), *unit) << key;
    ASSERT_NE(m->Loading.get(), nullptr);
    EXPECT_NE(m->Loading->getComponent<LoadingAds>(), nullptr);
    // The prefab has to link both ways: the manager names its loading object, and the component on
    // that object points back to this same manager.
    EXPECT_EQ(m->Loading->getComponent<LoadingAds>()->handler.get(), m);
    AdmobAdsManager::resetClassState();
}

}  // namespace
