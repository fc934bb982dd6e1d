/*
 * Checks how a named message reaches the operations of components, and how objects are looked up.
 * sendMessage serves one active object and broadcastMessage its active descendants too, and both
 * return the number of receivers that ran; call goes to a single component and returns a bool.
 * What ran is read from events() and the recorder's fields, complaints from the log history. Both
 * the list and the history are shared between tests, so the fixture clears them first.
 */
#include "TestComponents.h"

#include "QuietLog.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace pb;
using namespace pbtest;

namespace {

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        events().clear();
        // Needed by the test that expects the history to be exactly empty.
        Log::instance().clearHistory();
    }
    pbtest::QuietLog quiet_;
    Engine engine;
};

TEST_F(MessagesTest, EveryReceiverInComponentOrderEnabledOrNot) {
    GameObject* g = addRecorder(engine, "M");
    auto* second = g->addComponent<CoreRecorder>();
    second->id = "M2";
    second->setEnabled(false);
    // Drops the callbacks caused by the setup, so only the pings are compared.
    events().clear();
    // Disabling a component stops its frames, not its messages; deactivating the whole object
    // stops both.
    EXPECT_EQ(g->sendMessage("ping"), 2);
    EXPECT_EQ(events(), (std::vector<std::string>{"M.ping", "M2.ping"}));
}

TEST_F(MessagesTest, InactiveObjectsHearNothing) {
    GameObject* g = addRecorder(engine, "M");
    g->setActive(false);
    events().clear();
    EXPECT_EQ(g->sendMessage("ping"), 0);
    EXPECT_TRUE(events().empty());
}

TEST_F(MessagesTest, AMissingReceiverIsSilentUnlessOneIsRequired) {
    GameObject* g = addRecorder(engine, "M");
    EXPECT_EQ(g->sendMessage("nobodyHome"), 0);
    EXPECT_EQ(Log::instance().history(), "");
    // The third argument demands a receiver. The result is still 0; only the log line is added.
    EXPECT_EQ(g->sendMessage("nobodyHome", {}, true), 0);
    EXPECT_TRUE(Log::instance().contains("message nobodyHome to /M has no receiver"));
}

TEST_F(MessagesTest, ArgumentsConvertToTheParameter) {
    GameObject* g = addRecorder(engine, "M");
    auto* r = g->getComponent<CoreRecorder>();
    g->sendMessage("addAmount", Value(int32_t(2)));
    g->sendMessage("addAmount", Value(0.5f));
    // The sum so far is 2 + 0.5, and the default adds nothing, so the total stays 2.5.
    g->sendMessage("addAmount");  // no argument: the parameter's default
    EXPECT_FLOAT_EQ(r->amount, 2.5f);
    g->sendMessage("hear", Value("hello"));
    EXPECT_EQ(r->said, "hello");
    // A receiver whose argument is refused does not count as reached, and the log names both
    // kinds.
    EXPECT_EQ(g->sendMessage("hear", Value(3)), 0) << "a number does not become a string";
    EXPECT_TRUE(Log::instance().contains("CoreRecorder.hear takes string, got int"));
    g->sendMessage("ping", Value(99));  // an extra argument to a no-argument operation is dropped
    EXPECT_EQ(r->fired, 1);
}

TEST_F(MessagesTest, BroadcastReachesDescendants) {
    GameObject* root = addRecorder(engine, "Root");
    GameObject* kid = addRecorder(engine, "Kid", root);
    addRecorder(engine, "Grandkid", kid);
    GameObject* off = addRecorder(engine, "Off", root);
    off->setActive(false);
    events().clear();
    // Root, Kid and Grandkid make three, each parent before its child; the inactive Off is
    // skipped.
    EXPECT_EQ(root->broadcastMessage("ping"), 3);
    EXPECT_EQ(events(), (std::vector<std::string>{"Root.ping", "Kid.ping", "Grandkid.ping"}));
}

TEST_F(MessagesTest, CallReportsUnknownOperations) {
    GameObject* g = addRecorder(engine, "M");
    auto* r = g->getComponent<CoreRecorder>();
    EXPECT_TRUE(r->call("ping"));
    EXPECT_FALSE(r->call("pang"));
    EXPECT_TRUE(Log::instance().contains("call pang on /M: CoreRecorder has no such operation"));
}

// Takes over the engine and the clearing of the shared state.
class FindingTest : public MessagesTest {};

TEST_F(FindingTest, ByNameTagTypeAndPathAmongActiveObjectsInCreationOrder) {
    GameObject* ui = engine.createObject("UI Root");
    GameObject* board = engine.createObject("Board", ui);
    GameObject* q0 = addRecorder(engine, "Q0", board);
    GameObject* dup1 = addRecorder(engine, "Dup");
    GameObject* dup2 = addRecorder(engine, "Dup");
    dup1->setTag("Player");
    dup2->setTag("Player");

    EXPECT_EQ(engine.findByPath("/UI Root/Board/Q0"), q0);
    EXPECT_EQ(engine.findByPath("/UI Root/Board/Nope"), nullptr);
    EXPECT_EQ(engine.find("Dup"), dup1);
    EXPECT_EQ(engine.findWithTag("Player"), dup1);
    EXPECT_EQ(engine.findAllWithTag("Player").size(), 2u);
    // Q0 was created before both Dups and is the first object with a recorder.
    EXPECT_EQ(engine.findObjectOfType<CoreRecorder>()->gameObject(), q0);

    dup1->setActive(false);
    EXPECT_EQ(engine.find("Dup"), dup2);
    EXPECT_EQ(engine.findWithTag("Player"), dup2);
    // Q0 itself stays switched on, but an inactive parent is enough to hide it from the engine's
    // lookups.
    board->setActive(false);
    EXPECT_EQ(engine.findByPath("/UI Root/Board/Q0"), nullptr);
    EXPECT_EQ(engine.find("Q0"), nullptr);
    EXPECT_EQ(ui->child("Board/Q0"), q0) << "relative lookups see inactive children";
    // The path is built from the hierarchy and does not depend on activity.
    EXPECT_EQ(q0->path(), "/UI Root/Board/Q0");
}

}  // namespace
