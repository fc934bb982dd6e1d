/*
 * Checks where screenshot paths end up and that queued requests are handed out once, in order. A
 * guard class points the data folder at a known place, so the expected paths do not depend on the
 * machine.
 */
#include "engine/render/ScreenCapture.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace pb;

namespace {

// Sets an environment variable for the test's length.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied, because setenv may overwrite the text getenv points to.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // A variable that was unset before is removed again, not left empty.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ScreenCapture, RelativePathsGoIntoTheUsersDataFolderAndStayThere) {
    ScopedEnv data("XDG_DATA_HOME", "/home/p/.data");
    // A path that climbs out of the folder keeps only its file name: "../../etc/c.png" loses "etc"
    // too. An absolute path is taken as it is.
    const struct {
        const char* asked;
        const char* written;
    } cases[] = {
        {"shot.png", "/home/p/.data/pawbrook/shot.png"},
        {"shots/a.png", "/home/p/.data/pawbrook/shots/a.png"},
        {"shots/../b.png", "/home/p/.data/pawbrook/b.png"},
        {"../../etc/c.png", "/home/p/.data/pawbrook/c.png"},
        {"/tmp/d.png", "/tmp/d.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenCapture::resolve(c.asked), c.written) << c.asked;
}

TEST(ScreenCapture, HandsOverEachRequestOnce) {
    Engine engine;
    ScreenCapture& capture = engine.module<ScreenCapture>();
    EXPECT_FALSE(capture.pending());
    capture.request("/tmp/a.png");
    // The empty path is not queued, so take() returns only the two real ones, in the order asked.
    capture.request("");
    capture.request("/tmp/b.png");
    EXPECT_TRUE(capture.pending());
    EXPECT_EQ(capture.take(), (std::vector<std::string>{"/tmp/a.png", "/tmp/b.png"}));
    EXPECT_FALSE(capture.pending());
    EXPECT_TRUE(capture.take().empty());
}

}  // namespace
