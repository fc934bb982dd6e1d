/*
 * Exercises the services a phone would provide, as the desktop build imitates them: rating pop-up,
 * notifications, share sheet, phone bridge, picture decoding and fetching. Requests return at once
 * and their results arrive through callbacks during a later engine frame, so most tests act, step
 * a frame and then look. Headless, the answers come from settings and the log; in a window they
 * come from queued dialogs. Several checks read the shared log, which the fixture empties before
 * each test.
 */
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/gui/GuiRecorder.h"
#include "engine/prefs/PrefStore.h"
#include "platform/device/DeviceDialogs.h"
#include "platform/device/Fetcher.h"
#include "platform/device/LocalNotifications.h"
#include "platform/device/PhoneBridge.h"
#include "platform/device/RatePopup.h"
#include "platform/device/Services.h"
#include "platform/device/ShareSheet.h"
#include "platform/device/TestDevice.h"
#include "support/LocalHttpServer.h"
#include "support/TestPng.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace pb;
namespace fs = std::filesystem;

namespace {

// The log is a single instance shared by the whole process. Clearing it first means that a match,
// or the lack of one, speaks for the current test alone.
class DeviceServicesTest : public ::testing::Test {
protected:
    void SetUp() override { Log::instance().clearHistory(); }
    pbtest::QuietLog quiet_;
};

// Only "rated" opens the store link. A missing setting and an unknown word such as "maybe" both
// count as declined.
TEST_F(DeviceServicesTest, RatePopupAnswersWithTheSettingInTheNextFrame) {
    struct Case {
        const char* setting;  // nullptr: unset
        RateResult expected;
        bool opensLink;
    } cases[] = {
        {nullptr, RateResult::Declined, false},    {"rated", RateResult::Rated, true},
        {"declined", RateResult::Declined, false}, {"later", RateResult::RemindLater, false},
        {"maybe", RateResult::Declined, false},
    };
    for (const Case& c : cases) {
        Engine e;
        auto* dev = static_cast<TestDevice*>(&installDevice(e, std::make_unique<TestDevice>()));
        // Has to be set before the request is answered; leaving it out altogether is the nullptr
        // case.
        if (c.setting) e.settings().set("device.rate_result", c.setting);
        // Starts empty, so a callback that never ran can be told apart from one that delivered
        // Declined.
        std::optional<RateResult> got;
        service<RatePopup>(e).show("Rate Us", "message", "https://store.example/app", [&](RateResult r) { got = r; });
        EXPECT_FALSE(got) << "the result arrives later, as a phone's does";
        e.frame(1.0 / 60);
        ASSERT_TRUE(got) << (c.setting ? c.setting : "unset");
        EXPECT_EQ(*got, c.expected) << (c.setting ? c.setting : "unset");
        EXPECT_EQ(dev->links.size(), c.opensLink ? 1u : 0u);
    }
}

TEST_F(DeviceServicesTest, NotificationsAreKeptWithTheirDueTimeAndDeliveredOnceWhenDue) {
    // The process id keeps test runs that share a temp directory from using the same database.
    fs::path file = fs::path(::testing::TempDir()) / ("notes_" + std::to_string(::getpid()) + ".sqlite");
    fs::remove(file);
    double now = 1000;
    // The clock reads now by reference, so assigning to now moves time for every notification
    // object below without waiting.
    auto clock = [&now] { return now; };
    {
        DesktopNotifications n(nullptr, file.string(), clock);
        EXPECT_EQ(n.nextId(), 1);
        n.schedule(n.nextId(), "Pawbrook", "Please come and play with puppy", 172800, "pes", "pes64");
        ASSERT_EQ(n.pending().size(), 1u);
        // A notification is stored with an absolute due time, the clock at scheduling plus the
        // delay: 1000 + 172800 = 173800.
        EXPECT_DOUBLE_EQ(n.pending()[0].due, 1000 + 172800);
        EXPECT_EQ(n.nextId(), 2);
    }
    // The first object is gone by now, so whatever this one lists must have come from the file.
    DesktopNotifications again(nullptr, file.string(), clock);
    ASSERT_EQ(again.pending().size(), 1u) << "kept in the database across runs";
    EXPECT_EQ(again.pending()[0],
              (LocalNotification{1, "Pawbrook", "Please come and play with puppy", 173800, "pes", "pes64"}));

    // One second before the due time nothing may be delivered; at exactly 173800 it is due. The
    // second call at that time must not deliver it again.
    now = 173799;
    again.deliverDue();
    EXPECT_FALSE(Log::instance().contains("notification")) << "not yet due";
    now = 173800;
    again.deliverDue();
    again.deliverDue();
    const std::string line = "notification \"Pawbrook\": Please come and play with puppy\n";
    const std::string log = Log::instance().history();
    ASSERT_NE(log.find(line), std::string::npos);
    // The search restarts one character past the first match, so finding nothing means the line
    // occurs once.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "delivered once";
    EXPECT_TRUE(again.pending().empty());

    again.schedule(5, "a", "b", 10, "", "");
    again.schedule(6, "c", "d", 20, "", "");
    again.cancelAll();
    EXPECT_TRUE(again.pending().empty());
    // A new object reads the database afresh, which shows that cancelling did more than empty the
    // list in memory.
    EXPECT_TRUE(DesktopNotifications(nullptr, file.string(), clock).pending().empty())
        << "cancelled in the database too";
    fs::remove(file);
}

// Two engines open the same file in turn. The first stores a preference and a notification and
// shuts down; the second has to find both.
TEST_F(DeviceServicesTest, NotificationsShareTheSavedStateFileWithoutHarmingIt) {
    fs::path file = fs::path(::testing::TempDir()) / ("prefs_notes_" + std::to_string(::getpid()) + ".sqlite");
    fs::remove(file);
    {
        Engine e;
        ASSERT_TRUE(e.prefs().open(file.string()));
        e.prefs().setInt("coins", 7);
        service<LocalNotifications>(e).schedule(1, "t", "x", 60, "", "");
        e.frame(1.0 / 60);
        e.shutdown();
    }
    Engine e;
    ASSERT_TRUE(e.prefs().open(file.string()));
    EXPECT_EQ(e.prefs().getInt("coins"), 7);
    EXPECT_FALSE(Log::instance().contains("moved")) << Log::instance().history();
    EXPECT_EQ(service<LocalNotifications>(e).pending().size(), 1u);
    fs::remove(file);
}

TEST_F(DeviceServicesTest, ShareSheetLogsHeadless) {
    Engine e;
    DesktopShareSheet sheet(e);
    // The line break in the text is logged as a question mark, so shared text cannot start a log
    // line of its own.
    sheet.share({"Hello Share Intent", "Check this super game  https://x\nforged", "share", "com.example.social"});
    EXPECT_TRUE(Log::instance().contains("share \"Hello Share Intent\": Check this super game  https://x?forged"));
    EXPECT_EQ(e.findModule<DeviceDialogs>(), nullptr) << "no dialogs headless";
}

// In a window the rate pop-up, the share sheet and a due notification are dialogs, one at a time.
TEST_F(DeviceServicesTest, WindowDialogsOneAtATime) {
    EngineConfig config;
    config.headless = false;
    Engine e(config);
    auto* dev = static_cast<TestDevice*>(&installDevice(e, std::make_unique<TestDevice>()));
    std::vector<RateResult> results;
    auto rate = [&] {
        service<RatePopup>(e).show("Rate Us", "Do you like it?", "https://store.example/app",
                                   [&](RateResult r) { results.push_back(r); });
    };
    rate();
    service<ShareSheet>(e).share({"Hello Share Intent", "Check this super game", "share", ""});
    double now = 0;
    // The test never calls deliverDue on this object: since it was given the engine, a frame is
    // enough to turn the due notification into a dialog.
    DesktopNotifications notes(&e, "", [&now] { return now; });
    notes.schedule(1, "Pawbrook", "Please come and play with puppy", 10, "pes", "pes64");
    now = 10;
    e.frame(1.0 / 60);
    DeviceDialogs& dialogs = e.module<DeviceDialogs>();
    // The rating, the share sheet and the notification are all queued, in that order, though only
    // the first is shown.
    EXPECT_EQ(dialogs.pending(), 3u);
    GuiRecorder& gui = e.module<GuiRecorder>();
    e.frame(1.0 / 60);
    EXPECT_NE(gui.lastPass().text().find("Rate Us"), std::string::npos) << gui.lastPass().text();
    EXPECT_EQ(gui.lastPass().text().find("Hello Share Intent"), std::string::npos) << "one at a time";

    // A queued click takes effect in the next frame. That frame closes the dialog, and the one
    // after it shows the next in the queue, which is why the steps below come in pairs of frames.
    gui.queueClick("Remind me later");
    e.frame(1.0 / 60);
    EXPECT_EQ(results, std::vector<RateResult>{RateResult::RemindLater});
    EXPECT_TRUE(dev->links.empty());
    e.frame(1.0 / 60);
    EXPECT_NE(gui.lastPass().text().find("Hello Share Intent"), std::string::npos);
    gui.queueClick("OK");
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    EXPECT_NE(gui.lastPass().text().find("Please come and play with puppy"), std::string::npos);
    gui.queueClick("OK");
    e.frame(1.0 / 60);
    EXPECT_EQ(dialogs.pending(), 0u);

    // Asking again once the queue is empty shows that it still works. The reminder answer opened
    // no link, so the one found at the end comes from this request.
    rate();
    e.frame(1.0 / 60);
    gui.queueClick("Rate");
    e.frame(1.0 / 60);
    EXPECT_EQ(results.back(), RateResult::Rated);
    EXPECT_EQ(dev->links, std::vector<std::string>{"https://store.example/app"}) << "rating opens the store";
}

// The bridge answers a fixed set of methods on the class names it was built with and throws
// BridgeError for the rest. Each recorded call holds the class and the method only.
TEST_F(DeviceServicesTest, BridgeRecordsClassAndMethodButNeverArguments) {
    DesktopPhoneBridge bridge({"act", "net", "mob"});
    const std::string key = "11111111-2222-3333-4444-555555555555";
    EXPECT_EQ(bridge.call("act", "currentActivity"), "activity");
    EXPECT_EQ(bridge.call("act", "getApplicationContext"), "context");
    EXPECT_EQ(bridge.call("net", "getInstance", {"context"}), "connectivity-log");
    EXPECT_EQ(bridge.call("net", "isDebugMode"), "false");
    bridge.call("net", "setAuthenticationKey", {key});
    bridge.call("net", "startLogging");
    EXPECT_TRUE(bridge.logging());
    EXPECT_TRUE(bridge.loggingKeySet());
    bridge.call("net", "stopLogging");
    EXPECT_FALSE(bridge.logging());
    EXPECT_EQ(bridge.call("mob", "setApp", {"activity"}), "true");
    bridge.call("mob", "setKey", {key});
    EXPECT_TRUE(bridge.mobknowKeySet());
    EXPECT_EQ(bridge.calls().size(), 9u);
    // Counting from zero, the key call is the fifth of nine. The expected record has no place for
    // the key itself.
    EXPECT_EQ(bridge.calls()[4], (BridgeCall{"net", "setAuthenticationKey"}));
    EXPECT_TRUE(Log::instance().contains("bridge net.setAuthenticationKey\n"));
    // The key was passed twice, to net and to mob, and must not appear for either.
    EXPECT_FALSE(Log::instance().contains(key)) << "keys stay out of the log";

    // Three separate reasons to throw: an unknown method on a known class, a known method on an
    // unknown class, and a known method without its argument.
    EXPECT_THROW(bridge.call("net", "selfDestruct"), BridgeError);
    EXPECT_THROW(bridge.call("com.other.Sdk", "getInstance", {"context"}), BridgeError);
    EXPECT_THROW(bridge.call("mob", "setKey"), BridgeError) << "a missing argument";
}

TEST_F(DeviceServicesTest, PngDecoderTakesOnlySoundPicturesWithinTheLimit) {
    auto ok = decodePng(pbtest::solidPng(3, 2, 200));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->width, 3);
    EXPECT_EQ(ok->height, 2);
    // Four bytes per pixel: 3 * 2 * 4 = 24.
    ASSERT_EQ(ok->rgba.size(), 24u);
    EXPECT_EQ(ok->rgba[0], 200);
    // Half of the file still begins with a valid PNG signature, so the decoder has to notice the
    // missing data as well.
    std::string truncated = pbtest::solidPng(8, 8, 200);
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(decodePng(truncated));
    EXPECT_FALSE(decodePng("GIF89a not a png"));
    EXPECT_FALSE(decodePng(""));
    EXPECT_FALSE(decodePng(pbtest::solidPng(4097, 1, 200))) << "wider than the limit";
}

TEST_F(DeviceServicesTest, FetchingFromALocalServer) {
    pbtest::LocalHttpServer server;
    const std::string picture = pbtest::solidPng(2, 2, 200);
    server.route("/text", {200, "https://store.example/app", ""});
    server.route("/big", {200, std::string(5000, 'x'), ""});
    server.route("/picture", {200, picture, ""});
    server.route("/notpng", {200, "hello", ""});
    // The first redirect leads to another http address and is followed; the next leads to a file
    // address and must fail, so the rule on schemes holds for redirects too.
    server.route("/moved", {302, "", server.url("/text")});
    server.route("/tofile", {302, "", "file:///etc/passwd"});
    server.route("/error", {500, "oops", ""});
    server.stall("/slow");

    Engine e;
    // The body of /big has 5000 bytes, more than the 4096 allowed here, so that fetch fails as a
    // whole and yields no shortened text.
    CurlFetcher fetcher(e, FetchLimits{4096, 300});
    // A text fetch reports failure as an empty optional, a picture fetch as a null pointer.
    // /missing has no route and is tried both ways.
    struct Case {
        const char* path;
        bool picture;
        bool ok;
        std::string text;  // the expected body of a text fetch
    } cases[] = {
        {"/text", false, true, "https://store.example/app"},
        {"/moved", false, true, "https://store.example/app"},
        {"/missing", false, false, ""},
        {"/error", false, false, ""},
        {"/big", false, false, ""},
        {"/slow", false, false, ""},
        {"/tofile", false, false, ""},
        {"/picture", true, true, ""},
        {"/notpng", true, false, ""},
        {"/missing", true, false, ""},
    };
    for (const Case& c : cases) {
        // The callbacks write to these locals by reference, so each round waits for its answer
        // before they go out of scope.
        bool done = false;
        std::optional<std::string> text;
        std::shared_ptr<const Picture> pic;
        if (c.picture) {
            fetcher.fetchPicture(server.url(c.path), [&](std::shared_ptr<const Picture> p) {
                pic = std::move(p);
                done = true;
            });
        } else {
            fetcher.fetchText(server.url(c.path), [&](std::optional<std::string> t) {
                text = std::move(t);
                done = true;
            });
        }
        EXPECT_FALSE(done) << "results arrive on the main thread, in a later frame";
        // The sleep gives the transfer real time and the frame hands over its result. Both are
        // needed, as the frame's own time step does not make the server answer any sooner.
        for (int i = 0; i < 1000 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            e.frame(1.0 / 60);
        }
        ASSERT_TRUE(done) << c.path;
        if (c.picture) {
            EXPECT_EQ(static_cast<bool>(pic), c.ok) << c.path;
            if (pic) {
                // The width comes from the decoded picture, so the bytes were not just passed
                // through.
                EXPECT_EQ(pic->width, 2);
            }
        } else {
            EXPECT_EQ(text.has_value(), c.ok) << c.path;
            if (text) {
                EXPECT_EQ(*text, c.text) << c.path;
            }
        }
    }
    bool called = false;
    // The flag is set only by an empty result. If any text came back, it would stay false and the
    // check after the loop would fail.
    fetcher.fetchText("file:///etc/passwd", [&](std::optional<std::string> t) { called = !t; });
    for (int i = 0; i < 200 && !called; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        e.frame(1.0 / 60);
    }
    EXPECT_TRUE(called) << "a file address fails without being read";
    EXPECT_TRUE(Log::instance().contains("fetch refused file:///etc/passwd"));
}

}  // namespace
