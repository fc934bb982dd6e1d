/*
 * Writes a scene of one object to a temporary directory, loads it through the engine's scene
 * manager and checks that a negative size or amount makes the load fail. The fixture writes the
 * catalogue and each case supplies the components. The refusal is read back from the log, which
 * the whole process shares, so the fixture clears it first and turns its echo back on at the end.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace pb;
namespace fs = std::filesystem;

namespace {

// The component text is pasted between the brackets of a JSON array, so it may hold several
// objects parted by commas, as the last case does.
struct LoadCase {
    const char* name;
    const char* component;  // the component's JSON
    const char* error;      // empty: the load succeeds
};

class PhysicsLoadCheckTest : public ::testing::TestWithParam<LoadCase> {
protected:
    void SetUp() override {
        Log::instance().setEcho(false);
        // A message left by an earlier case could otherwise satisfy the check for this one.
        Log::instance().clearHistory();
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir_ = fs::temp_directory_path() / ("pb_phys_load_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "scenes");
        std::ofstream(dir_ / "scenes/catalogue.json") << R"({"scenes": ["thing"]})";
    }
    void TearDown() override {
        fs::remove_all(dir_);
        Log::instance().setEcho(true);
    }
    fs::path dir_;
};

TEST_P(PhysicsLoadCheckTest, NegativeSizesAndAmountsAreRefusedNamingFileAndField) {
    const LoadCase& c = GetParam();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the engine reads it.
    std::ofstream(dir_ / "scenes/thing.json")
        << R"({"objects": [{"name": "Thing", "components": [)" << c.component << "]}]}";
    EngineConfig config;
    config.dataDir = dir_.string();
    Engine engine(config);
    ASSERT_TRUE(engine.scenes().loadCatalogue());
    const bool loaded = engine.scenes().loadSceneNow("thing");
    if (*c.error == 0) {
        EXPECT_TRUE(loaded) << Log::instance().history();
        EXPECT_NE(engine.find("Thing"), nullptr);
        return;
    }
    // The log line is the file, the object's path and the case's text, such as "thing.json:
    // /Thing: BoxCollider: size.y must not be negative". A refused load must also leave no object
    // behind.
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(Log::instance().contains(std::string("thing.json: /Thing: ") + c.error)) << Log::instance().history();
    EXPECT_EQ(engine.find("Thing"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PhysicsLoadCheckTest,
    ::testing::Values(
        LoadCase{"BoxSize", R"({"type": "BoxCollider", "size": [1, -0.5, 1]})",
                 "BoxCollider: size.y must not be negative"},
        LoadCase{"SphereRadius", R"({"type": "SphereCollider", "radius": -1})",
                 "SphereCollider: radius must not be negative"},
        LoadCase{"CapsuleRadius", R"({"type": "CapsuleCollider", "radius": -0.1})",
                 "CapsuleCollider: radius must not be negative"},
        LoadCase{"CapsuleHeight", R"({"type": "CapsuleCollider", "height": -2})",
                 "CapsuleCollider: height must not be negative"},
        LoadCase{"ControllerHeight", R"({"type": "CharacterController", "height": -2})",
                 "CharacterController: height must not be negative"},
        LoadCase{"ControllerStep", R"({"type": "CharacterController", "stepOffset": -0.1})",
                 "CharacterController: stepOffset must not be negative"},
        LoadCase{"Mass", R"({"type": "Rigidbody", "mass": -3})", "Rigidbody: mass must not be negative"},
        LoadCase{"RollingFriction", R"({"type": "Rigidbody", "rollingFriction": -0.01})",
                 "Rigidbody: rollingFriction must not be negative"},
        // Zero is a size, if a degenerate one; the centre may lie anywhere.
        LoadCase{
            "ZeroAndOffsetAreFine",
            R"({"type": "BoxCollider", "size": [0, 1, 1], "center": [-1, -2, -3]}, {"type": "Rigidbody", "mass": 0, "sleepVelocity": 0})",
            ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
